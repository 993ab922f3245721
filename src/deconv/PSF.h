#pragma once
// The point spread functions the deconvolution commands model a blur with: a small family of
// analytic shapes, none normalised (each method deals with the scale in its own way), every one
// 1 at its centre. Values are computed in extended precision and stored in single precision.
//
// With dx, dy the offsets from the centre and r² = dx² + dy²:
//   Gaussian     exp(-r² / (2σ²))
//   Exponential  exp(-|dx| / σ²) · exp(-|dy| / σ²)   (divided by σ², and diamond-shaped)
//   Cauchy       1 / (1 + (r² / σ)²)
//   Moffat       (1 + (r² / σ)²)^(-β)
// A σ that is not above 0 is a PSF of no width: 1 at the centre, 0 elsewhere (the formulas
// would give 0/0 there).
#include "core/DataContainer.h"
#include "core/ScreenBitmap.h"

#include <memory>

namespace qv {

enum class TPSFKind { Gaussian = 0, Exponential = 1, Cauchy = 2, Moffat = 3 };

struct TPSFParams {
    TPSFKind Kind = TPSFKind::Gaussian;
    float Sigma = 1;  // "PSF Size"
    float Beta = 2.5; // "PSF Wing Adjustment", Moffat only
    bool operator==(const TPSFParams&) const = default;
};

// The model at offset (dx, dy), in single precision.
float PSFValue(const TPSFParams& psf, int dx, int dy);

// A width x height plane holding the model in wrapped order: the centre at sample (0, 0), sample
// (u, v) holding the offsets ((u + W div 2) mod W) - W div 2 and the same for v. Only the samples
// are filled. Null when the memory cannot be had.
std::unique_ptr<TDataContainer> MakePSFPlane(const TPSFParams& psf, int width, int height);
std::unique_ptr<TDataContainer> MakeGaussianPSF(int width, int height, float sigma);
std::unique_ptr<TDataContainer> MakeExponentialPSF(int width, int height, float sigma);
std::unique_ptr<TDataContainer> MakeCauchyPSF(int width, int height, float sigma);
std::unique_ptr<TDataContainer> MakeMoffatPSF(int width, int height, float sigma, float beta);

// The dialogs' 64 x 64 picture of the model, not wrapped: pixel (x, y) is grey at
// round(f(x - 32, y - 32) x 255), so the centre (32, 32) is white. False when the memory cannot
// be had.
constexpr int PSFIconSide = 64;
bool DrawPSFIcon(const TPSFParams& psf, TScreenBitmap& icon);

} // namespace qv
