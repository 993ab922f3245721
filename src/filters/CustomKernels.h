#pragma once
// The user's own convolution kernels as they are stored: at most ten, each under its name, its 25
// weights in grid order written as text and joined by ":". Numbers are written with up to 15
// significant digits in general format and read back the same way, always with "." as the
// decimal point, so a kernel stored under one locale reads back under any other.
#include "ConvFilter.h"

#include <string>

namespace qv {

inline constexpr int MaxCustomKernels = 10;

// "w1:w2:…:w25", with no separator at the end.
std::string KernelText(const TKernel& kernel);

// Reads the weights of text into kernel in grid order, stopping at the first piece that is
// missing or not a number; the weights before it keep their new values, those after it their old
// ones. Returns how many were read: 25 when the text is a whole kernel.
int ReadKernelText(const std::string& text, TKernel& kernel);

} // namespace qv
