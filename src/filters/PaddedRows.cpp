/*
 * Serves the five rows around an output row from a ring, filling a slot only when it holds some
 * other row. The pointers Around hands out lead into that ring, so a later call may overwrite what
 * they show.
 */
#include "PaddedRows.h"

#include <algorithm>
#include <climits>

namespace qv {

// INT_MIN marks a slot as empty.
TPaddedRows::TPaddedRows(const float* data, int width, int height, int channels)
    : FData(data), FWidth(width), FHeight(height), FChannels(channels),
      FStride((width + 2 * Reach) * channels),
      FRing(static_cast<std::size_t>(FStride) * 5), FHeld{INT_MIN, INT_MIN, INT_MIN, INT_MIN,
                                                          INT_MIN} {}

void TPaddedRows::Fill(int slot, int y) {
    const int source = std::clamp(y, 0, FHeight - 1);
    const float* row = FData + static_cast<std::size_t>(source) * FWidth * FChannels;
    float* out = FRing.data() + static_cast<std::size_t>(slot) * FStride;
    const int samples = FWidth * FChannels;
    const float* last = row + samples - FChannels;
    for (int r = 0; r < Reach; ++r)
        std::copy(row, row + FChannels, out + r * FChannels);
    std::copy(row, row + samples, out + Reach * FChannels);
    for (int r = 0; r < Reach; ++r)
        std::copy(last, last + FChannels, out + (Reach + FWidth + r) * FChannels);
    // The unclamped y is recorded: rows -1 and 0 have equal contents but separate slots.
    FHeld[slot] = y;
}

void TPaddedRows::Around(int y, const float* rows[5]) {
    for (int k = 0; k < 5; ++k) {
        const int wanted = y + k - Reach;
        // The remainder is negative above the image: -2 % 5 is -2, which becomes slot 3. Five
        // consecutive rows never share a slot.
        const int slot = ((wanted % 5) + 5) % 5;
        if (FHeld[slot] != wanted) Fill(slot, wanted);
        rows[k] = FRing.data() + static_cast<std::size_t>(slot) * FStride;
    }
}

} // namespace qv
