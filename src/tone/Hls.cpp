/*
 * Converts one pixel between RGB and hue, lightness and saturation. The way back asks HlsValue for
 * each channel, with the hue turned by 120, 0 and -120 degrees.
 */
#include "Hls.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qv {

THls RgbToHls(double r, double g, double b) {
    const double mx = r > std::max(g, b) ? r : std::max(g, b);
    const double mn = r < std::min(g, b) ? r : std::min(g, b);
    THls out;
    out.L = (mx + mn) / 2;
    if (mx == mn) {
        out.S = 0;
        out.H = std::numeric_limits<double>::quiet_NaN();
        return out;
    }
    const double delta = mx - mn;
    // delta is above 0 here, since grey has returned. For 1, 0.5, 0: L is 0.5, S is 1 / 1 = 1 and
    // H is 60 * 0.5 / 1 = 30.
    out.S = out.L <= 0.5 ? delta / (mx + mn) : delta / (2 - mx - mn);
    if (r == mx)
        out.H = 60 * (g - b) / delta;
    else if (g == mx)
        out.H = 60 * (b - r) / delta + 120;
    else
        out.H = 60 * (r - g) / delta + 240;
    // Only the red sector goes negative: 1, 0, 0.5 gives -30, stored as 330.
    if (out.H < 0) out.H += 360;
    return out;
}

double HlsValue(double lo, double hi, double hue) {
    if (hue > 360)
        hue -= 360;
    else if (hue < 0)
        hue += 360;
    if (hue < 60) return lo + (hi - lo) * hue / 60;
    if (hue < 180) return hi;
    if (hue < 240) return lo + (hi - lo) * (240 - hue) / 60;
    return lo;
}

TRgbUnit HlsToRgb(double h, double l, double s) {
    const double m2 = l <= 0.5 ? l * (1 + s) : l + s - l * s;
    const double m1 = 2 * l - m2;
    if (s != 0) return {HlsValue(m1, m2, h + 120), HlsValue(m1, m2, h), HlsValue(m1, m2, h - 120)};
    if (std::isnan(h)) return {l, l, l};
    return {};
}

} // namespace qv
