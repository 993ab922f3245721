#pragma once
// The colour spaces LRGB Combine swaps the brightness in: HSV (the item the dialog labels "HSL"
// is computed as HSV, value = the largest channel) and CIE L*a*b* of sRGB under D65. Double
// precision on channels normalised to 0 … 1 (larger values pass through the same formulas).
//
// The Lab pair keeps its historic constants: four-digit matrices and the cube root taken as the
// power 0.333, so Lab-to-RGB is close to, not exactly, the inverse of RGB-to-Lab.
namespace qv {

struct TColourTriple {
    double A = 0, B = 0, C = 0; // (r, g, b), (H, S, V) or (L*, a*, b*)
};

// H in degrees 0 … 360, NaN when S = 0 (grey: no hue); S = Δ / max, 0 for black; V = max.
TColourTriple RGBToHSV(double r, double g, double b);
// Grey (S = 0 with H undefined) gives (V, V, V); H = 360 counts as 0.
TColourTriple HSVToRGB(double h, double s, double v);

TColourTriple RGBToLab(double r, double g, double b);
// The channels may come out slightly negative or above 1; callers take what they need.
TColourTriple LabToRGB(double l, double a, double b);

} // namespace qv
