/*
 * Converts single colours between RGB and HSV and between RGB and Lab, with no state kept between
 * calls. The Lab way undoes the sRGB curve, mixes the channels into XYZ relative to the white
 * point and applies a cube-root-like curve; the way back takes these steps in reverse.
 */
#include "ColourSpaces.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qv {

TColourTriple RGBToHSV(double r, double g, double b) {
    const double mx = std::max({r, g, b});
    const double mn = std::min({r, g, b});
    const double delta = mx - mn;
    const double s = mx == 0 ? 0 : delta / mx;
    double h = std::numeric_limits<double>::quiet_NaN();
    if (s != 0) {
        // The order settles ties: for (1, 1, 0) red is tested first and gives 60 * (1 - 0) / 1 =
        // 60.
        if (r == mx)
            h = 60 * (g - b) / delta;
        else if (g == mx)
            h = 60 * (b - r) / delta + 120;
        else
            h = 60 * (r - g) / delta + 240;
        // Only the red case can go below 0: (1, 0, 0.5) gives -30, which becomes 330.
        if (h < 0) h += 360;
    }
    return {h, s, mx};
}

TColourTriple HSVToRGB(double h, double s, double v) {
    // A grey has no hue, and a hue with no saturation mixes nothing in.
    if (s == 0 || std::isnan(h)) return {v, v, v};
    // Without the fold, 360 would give sector 6 and the default case, returning (v, p, v) rather
    // than the (v, p, p) of hue 0. As an example, (330, 1, 1) gives sector 5.5, i = 5, f = 0.5 and
    // so (1, 0, 0.5).
    const double sector = h == 360 ? 0 : h / 60;
    const int i = static_cast<int>(std::trunc(sector));
    const double f = sector - i;
    const double p = v * (1 - s);
    const double q = v * (1 - s * f);
    const double t = v * (1 - s * (1 - f));
    switch (i) {
    case 0: return {v, t, p};
    case 1: return {q, v, p};
    case 2: return {p, v, t};
    case 3: return {p, q, v};
    case 4: return {t, p, v};
    default: return {v, p, q};
    }
}

namespace {

constexpr double WhiteX = 95.047;
constexpr double WhiteY = 100;
constexpr double WhiteZ = 108.883;

// The result runs 0 to 100, the scale of the white point it is divided by.
double Linear(double c) {
    return (c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4)) * 100;
}

double LabF(double t) {
    return t <= 0.008856 ? 7.787 * t + 16.0 / 116 : std::pow(t, 0.333);
}

double LabFInverse(double f) {
    const double cube = f * f * f;
    // The cube is held against the limit LabF uses for t: f = 0.2 gives 0.008, so the straight
    // line is undone instead.
    return cube <= 0.008856 ? (f - 16.0 / 116) / 7.787 : cube;
}

double Gamma(double c) {
    // Negative channels take the straight line too, which keeps pow from a negative base and a
    // NaN.
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

} // namespace

TColourTriple RGBToLab(double r, double g, double b) {
    const double lr = Linear(r), lg = Linear(g), lb = Linear(b);
    const double x = (0.4124 * lr + 0.3576 * lg + 0.1805 * lb) / WhiteX;
    const double y = (0.2126 * lr + 0.7152 * lg + 0.0722 * lb) / WhiteY;
    const double z = (0.0193 * lr + 0.1192 * lg + 0.9505 * lb) / WhiteZ;
    const double fx = LabF(x), fy = LabF(y), fz = LabF(z);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

TColourTriple LabToRGB(double l, double a, double b) {
    const double fy = (l + 16) / 116;
    const double fx = fy + a / 500;
    const double fz = fy - b / 200;
    // Dividing by 100 brings XYZ back to the 0 to 1 scale that Gamma works on.
    const double x = LabFInverse(fx) * WhiteX / 100;
    const double y = LabFInverse(fy) * WhiteY / 100;
    const double z = LabFInverse(fz) * WhiteZ / 100;
    const double r = 3.2406 * x - 1.5372 * y - 0.4986 * z;
    const double g = -0.9689 * x + 1.8758 * y + 0.0415 * z;
    const double bl = 0.0557 * x - 0.2040 * y + 1.0570 * z;
    return {Gamma(r), Gamma(g), Gamma(bl)};
}

} // namespace qv
