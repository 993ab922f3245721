#include "Resample.h"

#include "core/Rounding.h"

#include <array>
#include <cmath>

namespace qv {

namespace {

// How the weights are read. The mapping is stated in single precision, so t = |f - j| is formed
// in single precision from the single f, and the Bicubic, Mitchell and Lagrange formulas are
// evaluated in single precision too, as are bilinear's d and 1 - d (only the B-spline is stated
// in double: its d = f - x0 and weights are double, and so are its products v x kx x ky). Each
// formula is evaluated as written: powers first (t³ as t·t·t), then products and quotients left to
// right, then sums left to right; the fractions 8/9 and 16/9 are the nearest floats.

float Bicubic(float t) {
    if (t < 1) return t * t * t - 2.0f * (t * t) + 1.0f;
    if (t <= 2) return -((t - 1.0f) * ((t - 2.0f) * (t - 2.0f)));
    return 0;
}

float Mitchell(float t) {
    if (t < 1) return 7.0f * (t * t * t) / 6.0f - 2.0f * (t * t) + 8.0f / 9.0f;
    if (t <= 2)
        return -7.0f * (t * t * t) / 18.0f + 2.0f * (t * t) - 10.0f * t / 3.0f + 16.0f / 9.0f;
    return 0;
}

float Lagrange(float t) {
    if (t < 1) return (t - 2.0f) * (t + 1.0f) * (t - 1.0f) / 2.0f;
    if (t <= 2) return -((t - 3.0f) * (t - 2.0f) * (t - 1.0f)) / 6.0f;
    return 0;
}

float CubicWeight(TResampleKernel kernel, float t) {
    switch (kernel) {
    case TResampleKernel::Bicubic:
        return Bicubic(t);
    case TResampleKernel::Mitchell:
        return Mitchell(t);
    default:
        return Lagrange(t);
    }
}

double Cube(double a) {
    return a * a * a;
}

// The columns x0 - 1 … x0 + 2 of fractional part d; "6(1 - d)³/6" is (6 (1 - d)³) / 6.
std::array<double, 4> BSplineColumns(double d) {
    return {Cube(1 - d) / 6, Cube(2 - d) / 6 - 4 * Cube(1 - d) / 6,
            Cube(3 - d) / 6 - 4 * Cube(2 - d) / 6 + 6 * Cube(1 - d) / 6,
            Cube(4 - d) / 6 - 4 * Cube(3 - d) / 6 + 6 * Cube(2 - d) / 6 - 4 * Cube(1 - d) / 6};
}

// The rows y0 - 1 … y0 + 2 of fractional part e, from P(k) = (e + k)³ / 6.
std::array<double, 4> BSplineRows(double e) {
    auto p = [e](int k) { return Cube(e + k) / 6; };
    return {p(3) - 4 * p(2) + 6 * p(1) - 4 * p(0), p(2) - 4 * p(1) + 6 * p(0), p(1) - 4 * p(0),
            p(0)};
}

// The source position of every target position: p x (source / target), single precision.
class TMapping {
public:
    TMapping(int source, int target)
        : FScale(static_cast<float>(source) / static_cast<float>(target)) {}
    float operator()(int p) const { return static_cast<float>(p) * FScale; }

private:
    float FScale;
};

template <class TWeight> TAxisTaps<TWeight> Sized(int count, int target) {
    TAxisTaps<TWeight> taps;
    taps.Count = count;
    for (int k = 0; k < count; ++k) {
        taps.Index[k].resize(target);
        taps.Weight[k].resize(target);
    }
    return taps;
}

// The four neighbours of a 4 x 4 kernel: one outside the source is replaced by i0 itself, not by
// the nearest edge.
template <class TWeight, class Weights>
TAxisTaps<TWeight> FourTaps(int source, int target, Weights&& weights) {
    const TMapping map(source, target);
    auto taps = Sized<TWeight>(4, target);
    for (int p = 0; p < target; ++p) {
        const float f = map(p);
        const int i0 = static_cast<int>(f); // f >= 0: truncation
        const auto w = weights(f, i0);
        for (int k = 0; k < 4; ++k) {
            const int j = i0 - 1 + k;
            taps.Index[k][p] = j >= 0 && j < source ? j : i0;
            taps.Weight[k][p] = w[k];
        }
    }
    return taps;
}

} // namespace

TAxisTaps<float> NearestTaps(int source, int target) {
    const TMapping map(source, target);
    auto taps = Sized<float>(1, target);
    for (int p = 0; p < target; ++p) {
        int i = RoundInt(map(p));
        if (!(i >= 0)) i = 0;
        if (i > source - 1) i = source - 1;
        taps.Index[0][p] = i;
        taps.Weight[0][p] = 1;
    }
    return taps;
}

TAxisTaps<float> BilinearTaps(int source, int target) {
    const TMapping map(source, target);
    auto taps = Sized<float>(2, target);
    for (int p = 0; p < target; ++p) {
        const float f = map(p);
        const int i0 = std::max(0, static_cast<int>(f));
        const float d = f - static_cast<float>(i0);
        taps.Index[0][p] = i0;
        taps.Index[1][p] = std::min(i0 + 1, source - 1);
        taps.Weight[0][p] = 1.0f - d;
        taps.Weight[1][p] = d;
    }
    return taps;
}

TAxisTaps<float> CubicTaps(TResampleKernel kernel, int source, int target) {
    return FourTaps<float>(source, target, [kernel](float f, int i0) {
        std::array<float, 4> w;
        for (int k = 0; k < 4; ++k)
            w[k] = CubicWeight(kernel, std::fabs(f - static_cast<float>(i0 - 1 + k)));
        return w;
    });
}

TAxisTaps<double> BSplineTaps(int source, int target, TAxis axis) {
    return FourTaps<double>(source, target, [axis](float f, int i0) {
        const double d = static_cast<double>(f) - i0;
        return axis == TAxis::Columns ? BSplineColumns(d) : BSplineRows(d);
    });
}

} // namespace qv
