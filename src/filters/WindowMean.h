#pragma once
// Sums of n x n windows over padded rows (WindowStrip.h): the window of output x covers entries
// x … x + n - 1 of the n rows.
#include <cstdint>

namespace qv {

// Sums of 16-bit keys' levels (key + 32768), exact in integers. columns holds width + n - 1
// entries of scratch.
void WindowSums(const std::int16_t* const* rows, int n, int width, std::int32_t* sums,
                std::int32_t* columns);

// Sums of float samples accumulated in double precision in a fixed order: the window's rows top
// to bottom, each from left to right.
void OrderedWindowSums(const float* const* rows, int n, int width, double* sums);

} // namespace qv
