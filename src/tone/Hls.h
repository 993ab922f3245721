#pragma once
// The hue-lightness-saturation model, for every command that needs it: r, g, b, l and s within
// 0 … 1, hue in degrees 0 … 360, NaN where it is undefined (grey). Double precision throughout.
namespace qv {

struct THls {
    double H = 0, L = 0, S = 0;
};
struct TRgbUnit {
    double R = 0, G = 0, B = 0;
};

THls RgbToHls(double r, double g, double b);
// With s = 0 the hue must be NaN (the result is then grey at l); with s = 0 and a hue the
// channels are left 0.
TRgbUnit HlsToRgb(double h, double l, double s);
// One channel of HlsToRgb: lo … hi by where hue falls (wrapped once into 0 … 360).
double HlsValue(double lo, double hi, double hue);

} // namespace qv
