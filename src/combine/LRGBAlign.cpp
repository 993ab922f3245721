/*
 * Finds how far three frames are shifted against the first by comparing Fourier transforms of the
 * same square cut from each.
 */
#include "LRGBAlign.h"

#include "fourier/FFT.h"
#include "fourier/PhaseCorrelation.h"

#include <algorithm>

namespace qv {

// For even a the square spans a + 1 pixels: a = 64 about c = 32 needs columns 0 to 64, so a width
// of 65.
bool AlignmentAreaFits(int width, int height, int c, int d, int a) {
    return c - a / 2 >= 0 && d - a / 2 >= 0 && c + a / 2 <= width - 1 &&
           d + a / 2 <= height - 1;
}

void SampleAlignmentArea(const TDataContainer& frame, int c, int d, int a, TDataContainer& plane) {
    const int left = c - a / 2, top = d - a / 2;
    for (int i = 0; i <= a; ++i) {
        const float* from = frame.Row(top + i) + left;
        float* to = plane.Row(std::min(i, a - 1));
        // Index a folds onto a - 1 and is written last, so it replaces the pixel before it.
        for (int j = 0; j <= a; ++j) to[std::min(j, a - 1)] = from[j];
    }
}

bool AlignToRed(const std::array<const TDataContainer*, 4>& frames, int c, int d, int a,
                std::array<TPixelOffset, 4>& offsets, const TProgress& progress) {
    TDataContainer reference(a, a), other(a, a);
    if (!reference.Ok() || !other.Ok()) return false;
    SampleAlignmentArea(*frames[0], c, d, a, reference);
    // Transformed once, then used for all three comparisons; other is refilled for each frame.
    if (!ForwardFFT2D(reference, progress.Step(0, 4))) return false;
    std::array<TPixelOffset, 4> found{};
    for (int k = 1; k < 4; ++k) {
        SampleAlignmentArea(*frames[static_cast<std::size_t>(k)], c, d, a, other);
        int dx = 0, dy = 0;
        const TProgress step = progress.Step(k, 4);
        if (!ForwardFFT2D(other, step.Stage(0, 0.5)) ||
            !PhaseShift(reference, other, dx, dy, step.Stage(0.5, 1)))
            return false;
        found[static_cast<std::size_t>(k)] = {-dx, -dy};
    }
    offsets = found;
    return true;
}

} // namespace qv
