/*
 * Maps grey filter results from the image's data range onto 0 … max, as floats for the image and
 * as bytes for the preview. The constructor fixes the range, the single-precision scale and
 * whether plain float arithmetic is exact enough. The methods first limit their input, then take
 * that float path or hand one formula, in double and in long double, to the rounding helpers. The
 * row versions work on several samples at once and must agree with the single-sample ones bit for
 * bit.
 */
#include "GreyRescale.h"

#include "core/Avx2Clones.h"
#include "core/Precise.h"
#include "core/PreciseLanes.h"

#include <cmath>
#include <cstring>

namespace qv {

namespace {

constexpr double Two24 = 16777216.0;

#pragma GCC diagnostic ignored "-Wpsabi"

// Value's double part four samples at a time; groups with an unsettled lane go one by one.
QV_AVX2_CLONES void StretchValues(const TGreyRescale& rescale, float* row, int count, double min,
                                  double scale) {
    using namespace lanes;
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        const TDoubles v = Doubles(row + x);
        TFloats f;
        // The comparison is false for NaN as well as for negative samples, so both become 0 here
        // just as in Value.
        if (Settled((((v >= 0) ? v : TDoubles{}) - min) * scale, f)) {
            std::memcpy(row + x, &f, sizeof f);
            continue;
        }
        // Nothing of this group has been stored yet, so Value still reads the original samples; a
        // store before the test would stretch them twice.
        for (int j = x; j < x + 4; ++j)
            row[j] = rescale.Value(row[j]);
    }
    for (; x < count; ++x)
        row[x] = rescale.Value(row[x]);
}

} // namespace

// With min 100 and max 1100 the scale is 1100 / 1000 = 1.1, and Stretch takes 600 to 500 x 1.1 =
// 550. Equal bounds divide by zero here, which callers must rule out through Degenerate.
TGreyRescale::TGreyRescale(const TImageFacts& facts)
    : FMin(facts.DataMin), FMax(facts.DataMax),
      FScale(static_cast<float>(static_cast<long double>(FMax) /
                                (static_cast<long double>(FMax) - FMin))) {
    const double min = FMin, max = FMax;
    // Whole numbers below 2^24 in size, and so is every difference of them with a whole m.
    FSingleExact = std::nearbyint(min) == min && std::nearbyint(max) == max &&
                   std::fabs(min) < Two24 && std::fabs(max) < Two24 && max - min < Two24;
}

float TGreyRescale::Stretch(float m) const {
    if (FSingleExact) return (m - FMin) * FScale;
    return ExtendedToFloat([&] { return (static_cast<double>(m) - FMin) * FScale; },
                           [&] { return (static_cast<long double>(m) - FMin) * FScale; });
}

float TGreyRescale::Median(float m) const {
    if (!(m >= 0)) m = 0;
    if (m > FMax) m = FMax;
    return Stretch(m);
}

void TGreyRescale::Medians(const float* m, float* out, int count) const {
    if (!FSingleExact) {
        for (int x = 0; x < count; ++x)
            out[x] = Median(m[x]);
        return;
    }
    // Median's clamps and product in a loop that vectorises (rounded medians are never NaN).
    const float max = FMax, min = FMin, scale = FScale;
    for (int x = 0; x < count; ++x) {
        float v = m[x] >= 0 ? m[x] : 0.0f;
        v = v > max ? max : v;
        out[x] = (v - min) * scale;
    }
}

float TGreyRescale::Mean(double mean) const {
    if (!(mean >= 0)) mean = 0;
    if (mean > FMax) mean = FMax;
    return ExtendedToFloat([&] { return (mean - FMin) * FScale; },
                           [&] { return (static_cast<long double>(mean) - FMin) * FScale; });
}

float TGreyRescale::Value(float v) const {
    if (!(v >= 0)) v = 0;
    return ExtendedToFloat([&] { return (static_cast<double>(v) - FMin) * FScale; },
                           [&] { return (static_cast<long double>(v) - FMin) * FScale; });
}

void TGreyRescale::Values(float* row, int count) const {
    // The kernel is chosen once, on the first call, and a null choice falls back to StretchValues,
    // which has the same signature.
    static const TStretchRow wide = Avx512Stretch();
    (wide ? wide : StretchValues)(*this, row, count, FMin, FScale);
}

std::uint8_t TGreyRescale::MedianByte(float m) const {
    if (!(m >= 0)) m = 0;
    // Only the low side is limited before the formula; the conversion to a byte bounds the rest.
    // With min 100 and max 1100, m = 350 gives 250 x 255 / 1000 = 63.75, so 64.
    return ExtendedToByte(
        [&] { return (static_cast<double>(m) - FMin) * 255 / (static_cast<double>(FMax) - FMin); },
        [&] {
            return (static_cast<long double>(m) - FMin) * 255 /
                   (static_cast<long double>(FMax) - FMin);
        });
}

std::uint8_t TGreyRescale::MeanByte(double mean) const {
    if (!(mean >= 0)) mean = 0;
    // The division comes before the product, unlike in MedianByte. Floating-point results depend
    // on that order, so merging the two formulas could change a byte close to a half.
    return ExtendedToByte([&] { return 255 / (static_cast<double>(FMax) - FMin) * (mean - FMin); },
                          [&] {
                              return 255 / (static_cast<long double>(FMax) - FMin) *
                                     (static_cast<long double>(mean) - FMin);
                          });
}

} // namespace qv
