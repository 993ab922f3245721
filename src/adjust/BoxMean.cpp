/*
 * Computes the windowed mean of a whole plane in parallel. BoxMean cuts the rows into chunks and
 * hands each to the pool; a band of rows there builds its own TBoxMeanRows, which keeps padded
 * copies of the source rows under the window and sums the full window afresh for each sample.
 * Source rows are still being read while means are written, so in and out must not overlap.
 */
#include "BoxMean.h"

#include "core/Avx2Clones.h"
#include "core/ParallelRows.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace qv {

namespace {

using TLanes = float __attribute__((vector_size(32)));
#pragma GCC diagnostic ignored "-Wpsabi"

// The means of n samples from the size rows of a window (padded, channels interleaved): each
// sum from 0 over the rows top to bottom, each row left to right, then over size x size. Eight
// samples a step with their sums held in a vector, each lane adding in that same order.
QV_AVX2_CLONES void WindowMeans(const float* const* rows, int size, int channels, int n,
                                float* out) {
    const float area = static_cast<float>(size * size);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        TLanes sum = {}, v;
        for (int dy = 0; dy < size; ++dy)
            for (int dx = 0; dx < size; ++dx) {
                // Copied with memcpy because this address need not be a multiple of 32 bytes. The
                // last lane stays inside the padded row: i + 7 is below n, and the row holds (size
                // - 1) x channels floats beyond n.
                std::memcpy(&v, rows[dy] + i + dx * channels, sizeof v);
                sum += v;
            }
        sum /= area;
        std::memcpy(out + i, &sum, sizeof sum);
    }
    for (; i < n; ++i) {
        float sum = 0;
        for (int dy = 0; dy < size; ++dy)
            for (int dx = 0; dx < size; ++dx)
                sum += rows[dy][i + dx * channels];
        out[i] = sum / area;
    }
}

} // namespace

// FStride sizes FSlots, so it must stay declared before it. The -1 marks an empty slot, which no
// clamped row index can match.
TBoxMeanRows::TBoxMeanRows(const float* in, int width, int height, int channels, int size)
    : FIn(in), FWidth(width), FHeight(height), FChannels(channels), FSize(size),
      FStride(static_cast<std::size_t>(width + size - 1) * channels),
      FSlots(static_cast<std::size_t>(size) * FStride), FHeld(static_cast<std::size_t>(size), -1),
      FWindow(static_cast<std::size_t>(size)) {}

const float* TBoxMeanRows::Padded(int y) {
    y = std::clamp(y, 0, FHeight - 1);
    // The rows of one window are consecutive, so none overwrites another. With size 5, row 7 needs
    // source rows 5 to 9, in slots 0 to 4; row 8 then loads only row 10, over row 5 in slot 0.
    const std::size_t slot = static_cast<std::size_t>(y) % FHeld.size();
    float* padded = FSlots.data() + slot * FStride;
    if (FHeld[slot] == y) return padded;
    FHeld[slot] = y;
    const int c = FChannels, radius = FSize / 2;
    const float* src = FIn + static_cast<std::size_t>(y) * FWidth * c;
    const std::size_t row = static_cast<std::size_t>(FWidth) * c;
    // The row's own samples, with its edge pixels repeated beside them.
    std::copy_n(src, row, padded + static_cast<std::size_t>(radius) * c);
    for (int x = 0; x < radius; ++x) {
        std::copy_n(src, c, padded + static_cast<std::size_t>(x) * c);
        std::copy_n(src + row - c, c, padded + static_cast<std::size_t>(radius + FWidth + x) * c);
    }
    return padded;
}

void TBoxMeanRows::Row(int y, float* out) {
    const int r = FSize / 2;
    std::vector<const float*>& rows = FWindow;
    for (int dy = -r; dy <= r; ++dy)
        rows[static_cast<std::size_t>(dy + r)] = Padded(y + dy);
    WindowMeans(rows.data(), FSize, FChannels, FWidth * FChannels, out);
}

namespace {

void MeanRows(const float* in, float* out, int width, int height, int channels, int size, int first,
              int last) {
    // Row rewrites the slots, so bands running at once cannot share one object.
    TBoxMeanRows means(in, width, height, channels, size);
    const std::size_t n = static_cast<std::size_t>(width) * channels;
    for (int y = first; y < last; ++y)
        means.Row(y, out + static_cast<std::size_t>(y) * n);
}

} // namespace

bool BoxMean(const float* in, float* out, int width, int height, int channels, int size,
             const TProgress& progress) {
    // Cancelling is checked between chunks, so their size bounds the wait. 4000 rows go in chunks
    // of 250; 100 rows go as 64 and 36.
    const int chunk = std::max(1, std::min(height, std::max(64, height / 16)));
    for (int first = 0; first < height; first += chunk) {
        if (progress.Cancelled()) return false;
        const int last = std::min(height, first + chunk);
        ParallelRows(last - first, static_cast<long long>(width) * size * size, HardwareThreads(),
                     [&](int a, int b) {
                         MeanRows(in, out, width, height, channels, size, first + a, first + b);
                     });
        progress.Count(last - 1, height);
    }
    return true;
}

} // namespace qv
