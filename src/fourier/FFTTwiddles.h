#pragma once
// The twiddle factors of the radix-2 transform. Each butterfly stage s (half-size L = 2^s) has one
// table entry w_s = e^(∓iπ/L) in single precision (minus sign forward, plus inverse); the factor
// of butterfly j of the stage is u_j, made by the recurrence u_0 = 1, u_(j+1) = u_j · w_s with
// every product and sum rounded to single precision. The recurrence's values do not depend on the
// transform's length, so they are made once for the longest transform and only read afterwards:
// every transform gets the same factors as if it ran the recurrence itself.
#include <cstddef>

namespace qv {

// Stages the table covers: transforms of up to 2^14 = 16384 points.
constexpr int FFTTableStages = 14;
constexpr int FFTMaxLength = 1 << FFTTableStages;

enum class TFFTDirection { Forward, Inverse };

struct TFFTComplex {
    float Re = 0;
    float Im = 0;
};

// The complex product a · b, each part rounded to single precision as it is formed.
inline TFFTComplex Multiply(TFFTComplex a, TFFTComplex b) {
    return {a.Re * b.Re - a.Im * b.Im, a.Im * b.Re + a.Re * b.Im};
}

struct TFFTTwiddles {
    // w_s for s = 0 … FFTTableStages - 1.
    TFFTComplex Table[FFTTableStages];
    // u_j of stage s at (2^s - 1) + j, j < 2^s; real and imaginary parts apart, so that one
    // factor can be broadcast over many transforms.
    const float* Re = nullptr;
    const float* Im = nullptr;

    static constexpr std::size_t Offset(int stage) { return (std::size_t{1} << stage) - 1; }
};

// The direction's table, made on first use.
const TFFTTwiddles& FFTTwiddles(TFFTDirection direction);

} // namespace qv
