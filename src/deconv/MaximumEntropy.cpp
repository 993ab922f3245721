// Maximum entropy: the estimate is the exponential of a correlated field of multipliers Λ, its
// flux matched to the image's at every iteration. The correlation with the PSF uses the PSF's
// own spectrum conjugated in the product, which is the conjugated spectrum of its copy exactly.
#include "DeconvWork.h"
#include "Deconvolution.h"
#include "SpectrumProduct.h"
#include "fourier/FFT.h"

#include <cmath>

namespace qv {

namespace {

// The observed sample as the method takes it: black samples as 1, so that logarithms exist.
inline float Raised(float o) {
    return o == 0 ? 1.0f : o;
}

float SumOfRaised(const TDataContainer& observed) {
    const float* o = observed.Data();
    float sum = 0;
    for (std::size_t i = 0, n = SampleCount(observed); i < n; ++i)
        sum += Raised(o[i]);
    return sum;
}

} // namespace

bool MaximumEntropy(TDataContainer& observed, TDataContainer& psf, int iterations,
                    const TProgress& progress, const TIterationReport& onIteration) {
    if (iterations <= 0) return true;
    const std::unique_ptr<TDataContainer> multipliers = PlaneLike(observed);
    const std::unique_ptr<TDataContainer> estimate = PlaneLike(observed);
    const std::unique_ptr<TDataContainer> reblurred = PlaneLike(observed);
    if (!multipliers || !estimate || !reblurred) return false;
    const TProgress stop(nullptr, [&progress] { return progress.Cancelled(); });
    TDataContainer& lambda = *multipliers; // zero-filled: Λ := 0
    TDataContainer& a = *estimate;
    TDataContainer& c = *reblurred;

    NormaliseToSumOne(psf);
    if (!ForwardFFT2D(psf, stop)) return false;
    const float observedSum = SumOfRaised(observed);
    float k = 1;
    for (int it = 1; it <= iterations; ++it) {
        if (progress.Cancelled()) return false;
        // A := reblur(Λ); Λ's samples come back through their own inverse transform.
        if (!ForwardFFT2D(lambda, stop)) return false;
        MultiplySpectra(lambda, psf, true, a);
        if (!InverseFFT2D(a, stop) || !InverseFFT2D(lambda, stop)) return false;
        ForSamples(a, [&](std::size_t from, std::size_t to) {
            float* p = a.Data();
            for (std::size_t i = from; i < to; ++i)
                p[i] = static_cast<float>(std::exp(static_cast<double>(p[i])));
        });
        NormaliseToSumOne(a);
        // C := blur(A); A's samples again through their own inverse transform.
        if (!ForwardFFT2D(a, stop)) return false;
        MultiplySpectra(a, psf, false, c);
        if (!InverseFFT2D(c, stop) || !InverseFFT2D(a, stop)) return false;
        k = observedSum / SumOfSamples(c);
        ForSamples(lambda, [&](std::size_t from, std::size_t to) {
            const float* o = observed.Data();
            const float* pc = c.Data();
            float* pl = lambda.Data();
            for (std::size_t i = from; i < to; ++i) {
                const float lnC =
                    pc[i] > 0 ? static_cast<float>(std::log(static_cast<double>(pc[i]))) : 0.0f;
                const float raised = Raised(o[i]);
                const float lnO =
                    raised >= 0 ? static_cast<float>(std::log(static_cast<double>(raised / k)))
                                : 0.0f;
                pl[i] = pl[i] + lnO - lnC;
            }
        });
        progress.Count(it, iterations);
        if (onIteration) onIteration(it);
    }
    ForSamples(observed, [&](std::size_t from, std::size_t to) {
        float* o = observed.Data();
        const float* pa = a.Data();
        for (std::size_t i = from; i < to; ++i) {
            const float v = k * pa[i];
            o[i] = !(v >= 0) ? 0.0f : v;
        }
    });
    return true;
}

} // namespace qv
