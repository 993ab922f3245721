// Lucy-Richardson: the multiplicative iteration. The PSF needs no normalisation: a constant
// factor in it cancels between the blur and the reblur.
#include "DeconvWork.h"
#include "Deconvolution.h"
#include "SpectrumProduct.h"
#include "fourier/FFT.h"

namespace qv {

bool LucyRichardson(TDataContainer& observed, TDataContainer& psf, int iterations, bool aggressive,
                    const TProgress& progress, const TIterationReport& onIteration) {
    if (iterations <= 0) return true;
    const std::unique_ptr<TDataContainer> estimate = PlaneLike(observed);
    const std::unique_ptr<TDataContainer> work = PlaneLike(observed);
    if (!estimate || !work) return false;
    // The transforms stop with the run, but nothing else of the progress reaches them.
    const TProgress stop(nullptr, [&progress] { return progress.Cancelled(); });
    if (!ForwardFFT2D(psf, stop)) return false;
    TDataContainer& e = *estimate;
    TDataContainer& t = *work;
    CopySamples(observed, e);
    // Aggressive: O := E after each iteration. E is not changed again before the next ratio, so
    // the ratio reads E itself and the caller's O stays untouched until the end.
    const TDataContainer* reference = &observed;
    for (int k = 1; k <= iterations; ++k) {
        // T := blur(E), through E's own spectrum (its samples stay as they are).
        if (!ForwardFFT2D(e, stop)) return false;
        MultiplySpectra(e, psf, false, t);
        if (!InverseFFT2D(t, stop)) return false;
        ForSamples(t, [&](std::size_t from, std::size_t to) {
            const float* o = reference->Data();
            float* pt = t.Data();
            for (std::size_t i = from; i < to; ++i)
                pt[i] = pt[i] == 0 ? o[i] : o[i] / pt[i];
        });
        if (!Convolve(t, psf, true, stop)) return false;
        ForSamples(t, [&](std::size_t from, std::size_t to) {
            float* pe = e.Data();
            const float* pt = t.Data();
            for (std::size_t i = from; i < to; ++i)
                pe[i] = pe[i] * pt[i];
        });
        if (aggressive) reference = &e;
        if (progress.Cancelled()) return false;
        progress.Count(k, iterations);
        if (onIteration) onIteration(k);
    }
    CopySamples(e, observed);
    return true;
}

} // namespace qv
