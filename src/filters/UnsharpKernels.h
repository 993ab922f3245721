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

// Null when the processor lacks AVX-512 F.
TColourSharpenKernel Avx512ColourSharpenKernel();
TLuminanceKernel Avx512LuminanceKernel();

namespace detail {
TColourSharpenKernel Avx512ColourSharpenKernel();
TLuminanceKernel Avx512LuminanceKernel();
} // namespace detail

} // namespace qv
