#pragma once
// The colour row of the unsharp mask (SharpenColourRow, UnsharpCommand.h) eight pixels a step
// for processors with AVX-512 F: the three channels taken apart with two permutes, every
// conversion and the sharpening in double precision on eight lanes, and put back together with
// two more. A group of eight in which some result lies too close to a rounding boundary of float
// to be settled in double (PreciseLanes.h), and the last pixels of a row, go to the portable row
// given as exact, which decides them as it always does; so the kernel gives exactly its floats.
namespace qv {

using TColourSharpenRow = void (*)(float k, const float* in, const float* blur, float* rgb,
                                   int width);
using TColourSharpenKernel = void (*)(float k, const float* in, const float* blur, float* rgb,
                                      int width, TColourSharpenRow exact);

// Null when the processor lacks AVX-512 F.
TColourSharpenKernel Avx512ColourSharpenKernel();

namespace detail {
TColourSharpenKernel Avx512ColourSharpenKernel();
} // namespace detail

} // namespace qv
