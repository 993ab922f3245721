#pragma once
// The rows a band of output rows of a square-window filter reads, each converted once and padded
// on both sides by repeating its edge sample: the window of output (x, y) is then entries
// x … x + n - 1 of the padded rows of image rows y - h … y + h, those clamped to the image.
#include "MedianKernels.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace qv {

template <class T> class TWindowStrip {
public:
    TWindowStrip(int width, int height, int radius)
        : FWidth(width), FHeight(height), FRadius(radius),
          FStride(static_cast<std::size_t>(width) + 2 * radius + MedianKeySlack) {}

    // Converts the rows that outputs first … last - 1 read: convert(y, row) writes Width entries
    // for image row y and may refuse (false), and so then does Fill.
    template <class TConvert> bool Fill(int first, int last, TConvert&& convert) {
        FLow = std::max(0, first - FRadius);
        const int high = std::min(FHeight, last + FRadius);
        FData.resize(FStride * static_cast<std::size_t>(high - FLow));
        for (int y = FLow; y < high; ++y) {
            T* row = FData.data() + FStride * static_cast<std::size_t>(y - FLow);
            if (!convert(y, row + FRadius)) return false;
            std::fill(row, row + FRadius, row[FRadius]);
            std::fill(row + FRadius + FWidth, row + FStride, row[FRadius + FWidth - 1]);
        }
        return true;
    }

    // The padded row of image row y (clamped into the image).
    const T* Row(int y) const {
        y = std::clamp(y, 0, FHeight - 1);
        return FData.data() + FStride * static_cast<std::size_t>(y - FLow);
    }

    // The n padded rows of the window of output row y, top to bottom.
    void Window(int y, const T** rows) const {
        for (int j = 0; j <= 2 * FRadius; ++j)
            rows[j] = Row(y + j - FRadius);
    }

private:
    int FWidth;
    int FHeight;
    int FRadius;
    std::size_t FStride;
    int FLow = 0;
    std::vector<T> FData;
};

} // namespace qv
