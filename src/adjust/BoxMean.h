#pragma once
// The mean of the size x size window around every sample, in single precision: the window's rows
// top to bottom, each left to right, summed from 0 and divided by size x size. Outside the image
// the nearest edge sample stands in (column and row clamped separately). Channels are interleaved
// and averaged separately.
#include "core/Progress.h"

namespace qv {

// in and out hold height rows of width x channels floats; size is odd. Rows run on the program's
// pool; progress counts row indices. False, out partly written, when cancelled.
bool BoxMean(const float* in, float* out, int width, int height, int channels, int size,
             const TProgress& progress);

} // namespace qv
