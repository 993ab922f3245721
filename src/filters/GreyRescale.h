#pragma once
// The stretch the median, mean and adaptive filters give grey results: the image's data range
// [min, max] (DataMin, DataMax) onto [0, max], out = (v - min) x s with s = max / (max - min)
// held in single precision, and the preview bytes of the same stretch onto 0 … 255. Unstated
// intermediate precision is extended (long double), as everywhere in the program; the fast paths
// below give the very same results.
//
// min == max leaves s infinite: callers leave the image unchanged then (see RunMedianFilter).
#include "adjust/PlaneProcess.h"

#include <cstdint>

namespace qv {

class TGreyRescale {
public:
    explicit TGreyRescale(const TImageFacts& facts);

    bool Degenerate() const { return !(FMax != FMin); }

    // A rounded median m: raised to 0 if below, lowered to max if above, then stretched.
    float Median(float m) const;
    // Median over a row of rounded medians.
    void Medians(const float* m, float* out, int count) const;
    // A mean (double precision): raised to 0 if below (NaN too), lowered to max, stretched.
    float Mean(double mean) const;
    // Any value: raised to 0 if below (NaN too), stretched, with no upper bound.
    float Value(float v) const;
    // Value over a row, in place.
    void Values(float* row, int count) const;

    // Values' row eight samples a step with AVX-512 F (GreyRescaleAvx512.cpp), the same floats;
    // null without the processor's support.
    using TStretchRow = void (*)(const TGreyRescale& rescale, float* row, int count, double min,
                                 double scale);
    static TStretchRow Avx512Stretch();

    // Preview bytes: round(clamp((max(m, 0) - min) x 255 / (max - min), 0, 255)).
    std::uint8_t MedianByte(float m) const;
    // round(clamp(255 / (max - min) x (max(mean, 0) - min), 0, 255)).
    std::uint8_t MeanByte(double mean) const;

private:
    static TStretchRow Avx512StretchKernel();
    float Stretch(float m) const;
    float FMin;
    float FMax;
    float FScale;
    // With whole min and max (every Grey16 image), (m - min) is exact in single precision for
    // every whole m in 0 … max, so one float product is the correctly rounded exact product:
    // what the extended computation gives.
    bool FSingleExact;
};

} // namespace qv
