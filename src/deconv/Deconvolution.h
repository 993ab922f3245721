#pragma once
// The three deconvolution methods on prepared planes: an observed plane O (grey samples or
// luminance, in a power-of-two plane, DeconvPlanes.h) and a PSF plane P of the same size (PSF.h).
// Convolutions are products of spectra through the FFT engine: blur(X) = F⁻¹(F(X)·F(P)) and
// reblur(X) = F⁻¹(F(X)·conj(F(P))).
//
// Conventions of every method: the result replaces O's samples only when the run completes; a
// run stopped by progress's cancel, or without the memory for its work planes, returns false and
// leaves O's samples as they were. P's samples and spectrum are the method's to use. Progress
// counts the iterations; onIteration, when given, runs on the computing thread after each
// iteration with the count done, once the check for a stop has passed. Zero (or fewer)
// iterations leave O as it is. Planes held, O and P included: four for Van Cittert and
// Lucy-Richardson (six with Aggressive, the two more never transformed), five for maximum entropy.
#include "PSF.h"
#include "core/DataContainer.h"
#include "core/Progress.h"
#include "core/fimage.h"

#include <functional>

namespace qv {

enum class TDeconvMethod { LucyRichardson, VanCittert, MaximumEntropy };

struct TDeconvParams {
    TPSFParams PSF;
    int Iterations = 10;
    bool Aggressive = true; // Lucy-Richardson only: accelerated
    bool operator==(const TDeconvParams&) const = default;
};

// A method's parameters as its dialog opens: the record's, with maximum entropy's wider PSF.
TDeconvParams DeconvDefaults(TDeconvMethod method);

using TIterationReport = std::function<void(int done)>;

// E := O; each iteration T := O / blur(E) (the divisor 1 where the blurred value is exactly 0),
// E := E · reblur(T), which gives E the flux of O. Aggressive pushes each step's output on along
// its last step by a factor from 0 to below 1 (the agreement of the last two changes) before the
// next step; the first two iterations and the final output are plain steps.
bool LucyRichardson(TDataContainer& observed, TDataContainer& psf, int iterations, bool aggressive,
                    const TProgress& progress, const TIterationReport& onIteration = {});

// E := O; each iteration E := E + (O - blur(E)) with the PSF normalised to sum 1, so the flux and
// a flat level are kept, and E kept from going below the lower of 0 and O's smallest sample. No
// upper bound: the write-back clamps to what the image's kind holds.
bool VanCittert(TDataContainer& observed, TDataContainer& psf, int iterations,
                const TProgress& progress, const TIterationReport& onIteration = {});

// The estimate k · exp(reblur(Λ)) / Z, Λ gaining ln(O / k) - ln(blur(A)) each iteration, with
// the PSF normalised to sum 1 and O's zero samples taken as 1. The result is clipped at 0.
bool MaximumEntropy(TDataContainer& observed, TDataContainer& psf, int iterations,
                    const TProgress& progress, const TIterationReport& onIteration = {});

// The chosen method over O and P.
bool RunMethod(TDeconvMethod method, const TDeconvParams& params, TDataContainer& observed,
               TDataContainer& psf, const TProgress& progress,
               const TIterationReport& onIteration = {});

// The whole-image entry point: the image's plane (DeconvPlanes.h), the PSF at its size, the
// method, and the result written back. False, with the image unchanged, when stopped, when the
// image is beyond the transform or when the memory cannot be had.
bool DeconvolveImage(TDeconvMethod method, const TDeconvParams& params, TFImage& image,
                     const TProgress& progress);

// The memory DeconvolveImage takes over an image of that size: the observed plane (and the two
// colour planes set aside), the PSF and the method's work planes, each of the padded size and
// each transformed one with its spectrum (Lucy-Richardson counted with Aggressive's planes).
std::size_t DeconvNeed(TDeconvMethod method, int width, int height, bool colour);

} // namespace qv
