#include "SignalToNoise.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qv {
namespace {

// The value of the last card of the keyword that holds a finite real.
bool HeaderReal(const TFITSHeader& header, const char* keyword, double& value) {
    bool found = false;
    for (const std::string& card : header) {
        long double v = 0;
        if (CardKeyword(card) == keyword && CardReal(card, v) && std::isfinite(double(v))) {
            value = double(v);
            found = true;
        }
    }
    return found;
}

} // namespace

TCameraNoise CameraNoiseOf(const TFITSHeader& header, const TCameraNoise& fallback) {
    TCameraNoise camera = fallback;
    double v = 0;
    if ((HeaderReal(header, "EGAIN", v) && v > 0) || (HeaderReal(header, "GAIN", v) && v > 0))
        camera.Gain = v;
    if (HeaderReal(header, "RDNOISE", v) && v >= 0) camera.ReadNoise = v;
    return camera;
}

double SignalToNoise(const TApertureNoise& m, const TCameraNoise& camera) {
    // The CCD equation:
    //
    //   S/N = N / sqrt(N + n_pix (sky_e + dark_e + RN^2) + n_pix^2 sigma_bg^2 / n_sky)
    //
    // N the source's electrons (net count x gain), sky_e and dark_e the sky's and the dark
    // current's electrons per pixel, RN the read noise, n_pix the aperture's area, n_sky the
    // annulus samples; the last term is the error of the sky level subtracted from every
    // aperture pixel, for a mean of the annulus (a median's is pi / 2 times that, which the
    // factor f of the estimator adds: n_pix^2 f sigma_bg^2 / n_sky). sky_e + dark_e + RN^2 is the
    // variance sigma_bg^2 of one background pixel, and the annulus measures exactly that: its
    // samples' spread holds the sky's, the dark's and the read noise. Measured, it needs no bias
    // level (a pedestal would make the sky level in electrons wrong) and counts the dark whether or
    // not it was subtracted. Adding RN^2 to it again would count the read noise twice, so RN only
    // sets the floor for an annulus quieter than the camera can be (smoothed or synthetic data).
    const double gain = camera.Gain;
    const double electrons = m.NetCount * gain;
    if (!(electrons > 0) || m.SkySamples == 0) return 0;
    const double background =
        std::max(m.SkyVariance * gain * gain, camera.ReadNoise * camera.ReadNoise);
    const double pixels = m.Area;
    const double variance = electrons + pixels * background +
                            pixels * pixels * m.SkyErrorFactor * background / double(m.SkySamples);
    return electrons / std::sqrt(variance);
}

double MagnitudeError(double snr) {
    return snr > 0 ? 2.5 / std::numbers::ln10 / snr : 0;
}

} // namespace qv
