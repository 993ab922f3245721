/*
 * Chooses the method, estimates its memory and offers a synchronous run over a whole image.
 * DeconvolveImage pads the image into a plane, builds a PSF plane of equal size, lets RunMethod
 * replace the observed samples, and writes them back.
 */
#include "Deconvolution.h"

#include "DeconvPlanes.h"
#include "fourier/FFT.h"
#include "fourier/PadPlane.h"

namespace qv {

TDeconvParams DeconvDefaults(TDeconvMethod method) {
    TDeconvParams p;
    if (method == TDeconvMethod::MaximumEntropy) p.PSF.Sigma = 2;
    return p;
}

// Aggressive reaches Lucy-Richardson only; a value outside the enumeration also ends there.
bool RunMethod(TDeconvMethod method, const TDeconvParams& params, TDataContainer& observed,
               TDataContainer& psf, const TProgress& progress,
               const TIterationReport& onIteration) {
    switch (method) {
    case TDeconvMethod::VanCittert:
        return VanCittert(observed, psf, params.Iterations, progress, onIteration);
    case TDeconvMethod::MaximumEntropy:
        return MaximumEntropy(observed, psf, params.Iterations, progress, onIteration);
    case TDeconvMethod::LucyRichardson:
    default:
        return LucyRichardson(observed, psf, params.Iterations, params.Aggressive, progress,
                              onIteration);
    }
}

// Bytes per padded sample, with 4-byte floats and 8-byte complex values: grey Lucy-Richardson
// takes (1 + 2) * 4 + (1 + 2) * 12 = 48. A 1000 x 600 image pads to 1024 x 1024 and so needs 48
// MiB.
std::size_t DeconvNeed(TDeconvMethod method, int width, int height, bool colour) {
    const std::size_t padded =
        static_cast<std::size_t>(RoundUpToPowerOfTwo(width)) * RoundUpToPowerOfTwo(height);
    const std::size_t withSpectrum = sizeof(float) + sizeof(std::complex<float>);
    // Work planes beside O and P; the 1 added to this count below is the PSF, which has a spectrum
    // too.
    const std::size_t work = method == TDeconvMethod::MaximumEntropy ? 3 : 2;
    // Van Cittert's estimate is never transformed; Aggressive Lucy-Richardson keeps two more
    // planes that are not either.
    const std::size_t unused =
        method == TDeconvMethod::VanCittert ? sizeof(std::complex<float>) : 0;
    const std::size_t bare = method == TDeconvMethod::LucyRichardson ? 2 : 0;
    return padded *
           (((colour ? 3 : 1) + bare) * sizeof(float) + (1 + work) * withSpectrum - unused);
}

bool DeconvolveImage(TDeconvMethod method, const TDeconvParams& params, TFImage& image,
                     const TProgress& progress) {
    // The padded sides are what gets transformed, so those are tested, before anything is
    // allocated.
    if (!IsProcessingKind(image.Kind()) || !IsFFTSide(RoundUpToPowerOfTwo(image.Width)) ||
        !IsFFTSide(RoundUpToPowerOfTwo(image.Height)))
        return false;
    TObservedPlanes planes = MakeImagePlane(image);
    if (!planes.Ok()) return false;
    TDataContainer& observed = *planes.Observed;
    const auto psf = MakePSFPlane(params.PSF, observed.Width(), observed.Height());
    // The image is first written after this line, so a failure or stop up to here leaves it
    // unchanged.
    if (!psf || !RunMethod(method, params, observed, *psf, progress)) return false;
    if (planes.U)
        WriteColourResult(image, observed, *planes.U, *planes.V, planes.Map);
    else
        WriteGreyResult(image, observed, planes.Map);
    return true;
}

} // namespace qv
