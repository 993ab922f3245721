#include "BoxMean.h"

#include "core/ParallelRows.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace qv {

namespace {

// The window rows of one band of output rows, each padded by the edge samples on both sides. A
// row's slot is its index modulo the window size, so moving down a row replaces one slot only.
class TPaddedRows {
public:
    TPaddedRows(const float* in, int width, int height, int channels, int size)
        : FIn(in), FWidth(width), FHeight(height), FChannels(channels), FRadius(size / 2),
          FStride(static_cast<std::size_t>(width + size - 1) * channels),
          FSlots(static_cast<std::size_t>(size) * FStride),
          FHeld(static_cast<std::size_t>(size), -1) {}

    // Source row y (clamped into the image), padded: entry (x + radius) x channels is pixel x.
    const float* Row(int y) {
        y = std::clamp(y, 0, FHeight - 1);
        const std::size_t slot = static_cast<std::size_t>(y) % FHeld.size();
        float* padded = FSlots.data() + slot * FStride;
        if (FHeld[slot] == y) return padded;
        FHeld[slot] = y;
        const int c = FChannels;
        const float* src = FIn + static_cast<std::size_t>(y) * FWidth * c;
        for (int x = -FRadius; x < FWidth + FRadius; ++x) {
            const float* p = src + static_cast<std::size_t>(std::clamp(x, 0, FWidth - 1)) * c;
            std::copy_n(p, c, padded + static_cast<std::size_t>(x + FRadius) * c);
        }
        return padded;
    }

private:
    const float* FIn;
    int FWidth, FHeight, FChannels, FRadius;
    std::size_t FStride;
    std::vector<float> FSlots;
    std::vector<int> FHeld;
};

// out[i] += row[i] over n samples: every output sample its own lane, so the additions keep their
// order per sample.
void AddRow(float* __restrict out, const float* __restrict row, int n) {
    for (int i = 0; i < n; ++i)
        out[i] += row[i];
}

void MeanRows(const float* in, float* out, int width, int height, int channels, int size, int first,
              int last) {
    TPaddedRows rows(in, width, height, channels, size);
    const int n = width * channels;
    const float area = static_cast<float>(size * size);
    const int r = size / 2;
    for (int y = first; y < last; ++y) {
        float* sum = out + static_cast<std::size_t>(y) * n;
        std::fill_n(sum, n, 0.0f);
        for (int dy = -r; dy <= r; ++dy) {
            const float* padded = rows.Row(y + dy);
            for (int dx = 0; dx < size; ++dx)
                AddRow(sum, padded + dx * channels, n);
        }
        for (int i = 0; i < n; ++i)
            sum[i] /= area;
    }
}

} // namespace

bool BoxMean(const float* in, float* out, int width, int height, int channels, int size,
             const TProgress& progress) {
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
