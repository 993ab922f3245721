/*
 * Computes LRGB pixels: three colour frames supply the colour and a fourth the brightness. Row
 * reads the shifted samples of each pixel, Pixel swaps the brightness component in HSV or Lab, and
 * the result is scaled back and clamped to the full scale.
 */
#include "LRGBCombine.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace qv {

namespace {

// A positive offset moves the frame right or down: with OffsetX 3, output column 10 reads column
// 7. The subtraction is done in long long so that it cannot overflow.
float SampleAt(const TLRGBChannel& channel, int x, int y, bool& inside) {
    const TDataContainer& plane = *channel.Plane;
    const long long sx = static_cast<long long>(x) - channel.OffsetX;
    const long long sy = static_cast<long long>(y) - channel.OffsetY;
    inside = sx >= 0 && sy >= 0 && sx < plane.Width() && sy < plane.Height();
    return inside ? plane.GetValue(static_cast<int>(sx), static_cast<int>(sy)) : 0.0f;
}

double ClampedRound(double v, double s) {
    v = std::nearbyint(v);
    if (!(v >= 0)) return 0;
    return v > s ? s : v;
}

} // namespace

// The scales use FM, so FM has to be declared before them. Each keeps its channel's share of the
// brightest one: Max 2000 against FM 4000 at full scale 255 gives 127.5.
TLRGBCombine::TLRGBCombine(const TLRGBCombineParams& params)
    : FParams(params), FM(std::max({params.Red.Max, params.Green.Max, params.Blue.Max})),
      FScaleR(params.Red.Max / FM * params.FullScale),
      FScaleG(params.Green.Max / FM * params.FullScale),
      FScaleB(params.Blue.Max / FM * params.FullScale),
      FMinBackground(
          std::min({params.Red.Background, params.Green.Background, params.Blue.Background})) {}

double TLRGBCombine::ColourSample(const TLRGBChannel& channel, int x, int y) const {
    bool inside = false;
    double v = SampleAt(channel, x, y, inside);
    // Leaves before Min is subtracted, so a pixel outside the frame is plain 0.
    if (!inside) return 0;
    if (FParams.NormalizeBackground) v -= channel.Min;
    v = std::nearbyint(v * channel.Intensity);
    return v >= 0 ? v : 0;
}

double TLRGBCombine::Luminance(int x, int y) const {
    const TLRGBChannel& lum = FParams.Luminance;
    bool inside = false;
    double l = SampleAt(lum, x, y, inside);
    if (FParams.NormalizeBackground) {
        // Maps Background … Max onto FMinBackground … FM. With Background 100, Max 1100, FM 4000
        // and FMinBackground 200, a sample of 600 becomes 0.5 * 3800 + 200 = 2100.
        if (l >= lum.Background)
            l = (l - lum.Background) / (lum.Max - lum.Background) * (FM - FMinBackground) +
                FMinBackground;
        else
            l = 0;
    }
    if (!(l >= 0)) l = 0;
    return l * lum.Intensity;
}

TColourTriple TLRGBCombine::Pixel(double r, double g, double b, double l) const {
    const double s = FParams.FullScale;
    // Each Max is a divisor, so it must be above 0.
    const double nr = r / FParams.Red.Max, ng = g / FParams.Green.Max, nb = b / FParams.Blue.Max;
    if (FParams.ColourSpace == TLRGBColourSpace::HSL) {
        const TColourTriple hsv = RGBToHSV(nr, ng, nb);
        const TColourTriple c = HSVToRGB(hsv.A, hsv.B, l / FParams.Luminance.Max);
        return {ClampedRound(c.A * FScaleR, s), ClampedRound(c.B * FScaleG, s),
                ClampedRound(c.C * FScaleB, s)};
    }
    const TColourTriple lab = RGBToLab(nr, ng, nb);
    const TColourTriple c = LabToRGB(l / FParams.Luminance.Max * 100, lab.B, lab.C);
    // A negative channel counts by its size here: -0.2 at scale 255 gives 51, where the HSV branch
    // would give 0.
    return {ClampedRound(std::fabs(c.A) * FScaleR, s), ClampedRound(std::fabs(c.B) * FScaleG, s),
            ClampedRound(std::fabs(c.C) * FScaleB, s)};
}

void TLRGBCombine::Row(int y, int x0, int x1, float* rgb) const {
    for (int x = x0; x < x1; ++x, rgb += 3) {
        const TColourTriple c =
            Pixel(ColourSample(FParams.Red, x, y), ColourSample(FParams.Green, x, y),
                  ColourSample(FParams.Blue, x, y), Luminance(x, y));
        rgb[0] = static_cast<float>(c.A);
        rgb[1] = static_cast<float>(c.B);
        rgb[2] = static_cast<float>(c.C);
    }
}

TCombineRow LRGBCombineRows(const TLRGBCombineParams& params) {
    // Copies of the returned function share this one const object, which lives until the last copy
    // is gone.
    auto combine = std::make_shared<const TLRGBCombine>(params);
    return [combine](int y, int x0, int x1, float* rgb) { combine->Row(y, x0, x1, rgb); };
}

} // namespace qv
