#pragma once
// The colour row of the unsharp mask (SharpenColourRow, UnsharpCommand.h) eight pixels a step
// for processors with AVX-512 F: the three channels taken apart with two permutes, every
// conversion and the sharpening in double precision on eight lanes, and put back together with
// two more. A group of eight in which some result lies too close to a rounding boundary of float
// to be settled in double (PreciseLanes.h), and the last pixels of a row, go to the portable row
// given as exact, which decides them as it always does; so the kernel gives exactly its floats.
// The luminance that the blur is made of goes the same way (RGBToLuminance, YUV.h).
#include <cstddef>

namespace qv {

// Results held to 0 … top (NaN to 0), as the image keeps them.
using TColourSharpenRow = void (*)(float k, float top, const float* in, const float* blur,
                                   float* rgb, int width);
using TColourSharpenKernel = void (*)(float k, float top, const float* in, const float* blur,
                                      float* rgb, int width, TColourSharpenRow exact);
using TLuminanceRow = void (*)(const float* pixels, std::size_t count, float* y);
using TLuminanceKernel = void (*)(const float* pixels, std::size_t count, float* y,
                                  TLuminanceRow exact);

// Whether k x v and (k - 1) x b, for floats v and b, are exact in double: k x v (24 by 24 bits)
// always is; k - 1 is exact in at most 29 bits for k = 0 and for k from 1/64 to 2^24, and then
// so is (k - 1) x b. A difference of them that the double arithmetic gives without a rounding
// error is then the extended result itself, and rounds to float as that does, ties included.
inline bool SharpenProductsExact(float k) {
    return k == 0 || (k >= 0.015625f && k <= 16777216.0f);
}

// Null when the processor lacks AVX-512 F.
TColourSharpenKernel Avx512ColourSharpenKernel();
TLuminanceKernel Avx512LuminanceKernel();

namespace detail {
TColourSharpenKernel Avx512ColourSharpenKernel();
TLuminanceKernel Avx512LuminanceKernel();
} // namespace detail

} // namespace qv
