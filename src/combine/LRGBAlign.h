#pragma once
// "Align Images" of LRGB Combine: the offsets of the green, blue and luminance frames against the
// red one, found by phase correlation of an a x a area about a chosen point (a = 64 … 512).
#include "core/DataContainer.h"
#include "core/Progress.h"

#include <array>

namespace qv {

// Whether the a x a area centred on (c, d) lies inside a width x height frame:
// c - a/2 >= 0, d - a/2 >= 0, c + a/2 <= width - 1, d + a/2 <= height - 1.
bool AlignmentAreaFits(int width, int height, int c, int d, int a);

// The (a + 1) x (a + 1) pixels from (c - a/2, d - a/2) to (c + a/2, d + a/2) written row by row
// into the a x a plane with the plane's column and row index held at a - 1: its last column
// and row end up holding the pixels at c + a/2 and d + a/2. The area must fit the frame.
void SampleAlignmentArea(const TDataContainer& frame, int c, int d, int a, TDataContainer& plane);

struct TPixelOffset {
    int X = 0, Y = 0;
    bool operator==(const TPixelOffset&) const = default;
};

// frames: red, green, blue, luminance, of one size, the area about (c, d) fitting them. offsets
// receives the offsets the dialog shows for each: red (0, 0), the others (-dx, -dy) of their
// shift against red. False, offsets untouched, when memory lacks, a transform fails or progress
// says to stop.
bool AlignToRed(const std::array<const TDataContainer*, 4>& frames, int c, int d, int a,
                std::array<TPixelOffset, 4>& offsets, const TProgress& progress = TProgress());

} // namespace qv
