#pragma once
// The signal-to-noise ratio of an aperture's net count by the CCD equation, and the camera's gain
// and read noise, taken from the image's FITS header where it has them.
//
// Counts are in ADU (the samples as stored); the equation works in electrons.
#include "core/FITS.h"

#include <cstddef>
#include <numbers>

namespace qv {

// Gain in electrons per ADU, read noise in electrons (rms per pixel and read).
struct TCameraNoise {
    double Gain = 1;
    double ReadNoise = 0;
    bool operator==(const TCameraNoise&) const = default;
};

// EGAIN or GAIN (e-/ADU) and RDNOISE (e-) of the header, each where it holds a usable number
// (a gain above 0, a read noise of 0 or more); the fallback's figures otherwise. EGAIN comes
// first: some cameras write their amplifier setting, not e-/ADU, as GAIN.
TCameraNoise CameraNoiseOf(const TFITSHeader& header, const TCameraNoise& fallback);

// What an aperture's measurement gives the equation.
struct TApertureNoise {
    double NetCount = 0;        // ADU: the aperture's sum less the sky times its area
    double Area = 0;            // n_pix: pixels in the aperture (partial pixels in part)
    double SkyVariance = 0;     // ADU^2: the spread of one annulus sample about the sky
    std::size_t SkySamples = 0; // n_sky: annulus samples the sky was estimated from
    // The variance of the sky estimate in units of sigma_bg^2 / n_sky: 1 for a mean; a median
    // and the mode scatter more (the factors below).
    double SkyErrorFactor = 1;
};

// The factors for normally distributed samples: pi / 2 for the median m; for the mode
// 3 m - 2 mean, 9 var(m) + 4 var(mean) - 12 cov(m, mean) with cov(m, mean) = var(mean), which
// makes 9 pi / 2 - 8, about 6.1.
inline constexpr double MedianSkyErrorFactor = std::numbers::pi / 2;
inline constexpr double ModeSkyErrorFactor = 9 * MedianSkyErrorFactor - 8;

// N / sqrt(N + n_pix (1 + f n_pix / n_sky) sigma_bg^2) with N the net count in electrons and f
// the sky estimator's factor; 0 when there is no signal or no sky. The annulus' variance is the
// background's noise per pixel.
double SignalToNoise(const TApertureNoise& measured, const TCameraNoise& camera);

// The magnitude's standard error: 2.5 / ln 10 / (S/N) = 1.0857 / (S/N); 0 without S/N.
double MagnitudeError(double snr);

} // namespace qv
