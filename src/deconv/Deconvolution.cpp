#include "Deconvolution.h"

#include "DeconvPlanes.h"
#include "fourier/FFT.h"
#include "fourier/PadPlane.h"

namespace qv {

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

bool DeconvolveImage(TDeconvMethod method, const TDeconvParams& params, TFImage& image,
                     const TProgress& progress) {
    if (!IsProcessingKind(image.Kind()) || !IsFFTSide(RoundUpToPowerOfTwo(image.Width)) ||
        !IsFFTSide(RoundUpToPowerOfTwo(image.Height)))
        return false;
    TObservedPlanes planes = MakeImagePlane(image);
    if (!planes.Ok()) return false;
    TDataContainer& observed = *planes.Observed;
    const auto psf = MakePSFPlane(params.PSF, observed.Width(), observed.Height());
    if (!psf || !RunMethod(method, params, observed, *psf, progress)) return false;
    if (planes.U)
        WriteColourResult(image, observed, *planes.U, *planes.V, planes.Map);
    else
        WriteGreyResult(image, observed, planes.Map);
    return true;
}

} // namespace qv
