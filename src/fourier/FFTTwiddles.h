#pragma once
// The twiddle factors of the radix-2 transform. The factor of butterfly j of stage s (half-size
// L = 2^s) is u_j = e^(∓iπj/L) (minus sign forward, plus inverse), each part computed in double
// precision and rounded once to single precision, so that every factor is as close to the true
// one as single precision allows whatever the transform's length. A factor depends only on j/L,
// so the factors are made once for the longest transform and only read afterwards.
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
    // u_j of stage s at (2^s - 1) + j, j < 2^s; real and imaginary parts apart, so that one
    // factor can be broadcast over many transforms.
    const float* Re = nullptr;
    const float* Im = nullptr;

    static constexpr std::size_t Offset(int stage) { return (std::size_t{1} << stage) - 1; }
};

// The direction's table, made on first use.
const TFFTTwiddles& FFTTwiddles(TFFTDirection direction);

} // namespace qv
