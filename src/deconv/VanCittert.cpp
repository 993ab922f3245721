// Van Cittert: the additive iteration E := E + (O - blur(E)) with the relaxation factor 1. The
// PSF is normalised to sum 1 so that blurring keeps the flux and the level of a flat sky, and a
// pedestal stays where it is. A sharpened star may rise above the image's peak; the rings around
// it are kept from going below the floor, the lower of 0 and the image's darkest sample, every
// iteration: clipped once at the end they would add their depth to the flux, while clipped
// under way each next difference O - blur(E), whose sum is ΣO - ΣE, takes the excess back.
#include "DeconvWork.h"
#include "Deconvolution.h"
#include "SpectrumProduct.h"
#include "fourier/FFT.h"

#include <algorithm>

namespace qv {

bool VanCittert(TDataContainer& observed, TDataContainer& psf, int iterations,
                const TProgress& progress, const TIterationReport& onIteration) {
    if (iterations <= 0) return true;
    const std::unique_ptr<TDataContainer> estimate = PlaneLike(observed);
    const std::unique_ptr<TDataContainer> work = PlaneLike(observed);
    if (!estimate || !work) return false;
    const TProgress stop(nullptr, [&progress] { return progress.Cancelled(); });
    NormaliseToSumOne(psf);
    if (!ForwardFFT2D(psf, stop)) return false;
    TDataContainer& e = *estimate;
    TDataContainer& t = *work;
    const float floor = std::min(0.0f, SmallestSample(observed));
    CopySamples(observed, e);
    CopySamples(observed, t);
    for (int k = 1; k <= iterations; ++k) {
        // T holds E on entry: T := blur(E), then E := T := E + (O - T).
        if (!Convolve(t, psf, false, stop)) return false;
        ForSamples(t, [&](std::size_t from, std::size_t to) {
            const float* o = observed.Data();
            float* pe = e.Data();
            float* pt = t.Data();
            for (std::size_t i = from; i < to; ++i) {
                const float c = pe[i] + (o[i] - pt[i]);
                pe[i] = c > floor ? c : floor;
                pt[i] = pe[i];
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
