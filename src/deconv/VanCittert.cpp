// Van Cittert: the additive iteration, the blurred estimate rescaled to the image's peak and the
// estimate clipped to the image's range after every step; the relaxation factor is 1.
#include "DeconvWork.h"
#include "Deconvolution.h"
#include "SpectrumProduct.h"
#include "fourier/FFT.h"

namespace qv {

bool VanCittert(TDataContainer& observed, TDataContainer& psf, int iterations,
                const TProgress& progress, const TIterationReport& onIteration) {
    if (iterations <= 0) return true;
    const std::unique_ptr<TDataContainer> estimate = PlaneLike(observed);
    const std::unique_ptr<TDataContainer> work = PlaneLike(observed);
    if (!estimate || !work) return false;
    const TProgress stop(nullptr, [&progress] { return progress.Cancelled(); });
    if (!ForwardFFT2D(psf, stop)) return false;
    TDataContainer& e = *estimate;
    TDataContainer& t = *work;
    const float top = LargestSample(observed);
    CopySamples(observed, e);
    CopySamples(observed, t);
    for (int k = 1; k <= iterations; ++k) {
        if (!Convolve(t, psf, false, stop)) return false;
        const float blurredTop = LargestSample(t);
        // No positive sample to scale to the peak: the run ends with the image as it was.
        if (blurredTop == 0) return true;
        const float scale = top / blurredTop;
        ForSamples(t, [&](std::size_t from, std::size_t to) {
            const float* o = observed.Data();
            float* pe = e.Data();
            float* pt = t.Data();
            for (std::size_t i = from; i < to; ++i) {
                float c = (o[i] - pt[i] * scale) + pe[i];
                if (!(c >= 0)) c = 0;
                if (c > top) c = top;
                pe[i] = c;
                pt[i] = c;
            }
        });
        if (progress.Cancelled()) return false;
        progress.Count(k, iterations);
        if (onIteration) onIteration(k);
    }
    CopySamples(e, observed);
    return true;
}

} // namespace qv
