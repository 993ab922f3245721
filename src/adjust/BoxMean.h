#pragma once
// The mean of the size x size window around every sample, in single precision: the window's rows
// top to bottom, each left to right, summed from 0 and divided by size x size. Outside the image
// the nearest edge sample stands in (column and row clamped separately). Channels are interleaved
// and averaged separately.
#include "core/Progress.h"

#include <cstddef>
#include <vector>

namespace qv {

// The means of single rows, for callers that use each mean row at once instead of keeping a
// plane of them. Holds copies of the window's source rows (padded by the edge samples), so
// walking down a band copies each source row once; the source rows read must not change meanwhile.
class TBoxMeanRows {
public:
    TBoxMeanRows(const float* in, int width, int height, int channels, int size);
    // The mean of row y into out (width x channels floats).
    void Row(int y, float* out);

private:
    // Source row y (clamped into the image), padded: entry (x + radius) x channels is pixel x.
    const float* Padded(int y);

    const float* FIn;
    int FWidth, FHeight, FChannels, FSize;
    std::size_t FStride;
    std::vector<float> FSlots; // a row's slot is its index modulo the window size
    std::vector<int> FHeld;
    std::vector<const float*> FWindow; // the window's padded rows, top to bottom
};

// in and out hold height rows of width x channels floats; size is odd. Rows run on the program's
// pool; progress counts row indices. False, out partly written, when cancelled.
bool BoxMean(const float* in, float* out, int width, int height, int channels, int size,
             const TProgress& progress);

} // namespace qv
