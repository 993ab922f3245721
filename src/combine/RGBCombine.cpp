#include "RGBCombine.h"

#include "core/Rounding.h"

#include <cmath>

namespace qv {

double RGBChannelValue(float sample, double max, double intensity, double fullScale) {
    const double scaled = sample * fullScale / max;
    // Not at least 0 (NaN included) rounds to 0 or below, which the clamp makes 0.
    if (!(scaled >= 0)) return 0;
    // A sample is at most the maximum, so the fast rounding (within int) nearly always serves.
    const double v = scaled < 1e8 && intensity <= 10 ? RoundInt(intensity * RoundInt(scaled))
                                  : std::nearbyint(intensity * std::nearbyint(scaled));
    if (!(v >= 0)) return 0;
    return v > fullScale ? fullScale : v;
}

void RGBCombineRow(const TRGBCombineParams& params, int y, int x0, int x1, float* rgb) {
    const double s = params.FullScale;
    for (int c = 0; c < 3; ++c) {
        const TCombineChannel& ch = params.Channels[static_cast<std::size_t>(c)];
        const TDataContainer& plane = *ch.Plane;
        const int sy = y - ch.OffsetY;
        const bool rowInside = sy >= 0 && sy < plane.Height();
        const float* row = rowInside ? plane.Row(sy) : nullptr;
        float* d = rgb + c;
        for (int x = x0; x < x1; ++x, d += 3) {
            const long long sx = static_cast<long long>(x) - ch.OffsetX;
            *d = row && sx >= 0 && sx < plane.Width()
                     ? static_cast<float>(RGBChannelValue(row[sx], ch.Max, ch.Intensity, s))
                     : 0.0f;
        }
    }
}

TCombineRow RGBCombineRows(const TRGBCombineParams& params) {
    return [params](int y, int x0, int x1, float* rgb) { RGBCombineRow(params, y, x0, x1, rgb); };
}

} // namespace qv
