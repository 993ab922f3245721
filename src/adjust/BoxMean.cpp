#include "BoxMean.h"

#include "core/ParallelRows.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace qv {

namespace {

// out[i] += row[i] over n samples: every output sample its own lane, so the additions keep their
// order per sample.
void AddRow(float* __restrict out, const float* __restrict row, int n) {
    for (int i = 0; i < n; ++i)
        out[i] += row[i];
}

} // namespace

TBoxMeanRows::TBoxMeanRows(const float* in, int width, int height, int channels, int size)
    : FIn(in), FWidth(width), FHeight(height), FChannels(channels), FSize(size),
      FStride(static_cast<std::size_t>(width + size - 1) * channels),
      FSlots(static_cast<std::size_t>(size) * FStride), FHeld(static_cast<std::size_t>(size), -1) {}

const float* TBoxMeanRows::Padded(int y) {
    y = std::clamp(y, 0, FHeight - 1);
    const std::size_t slot = static_cast<std::size_t>(y) % FHeld.size();
    float* padded = FSlots.data() + slot * FStride;
    if (FHeld[slot] == y) return padded;
    FHeld[slot] = y;
    const int c = FChannels, radius = FSize / 2;
    const float* src = FIn + static_cast<std::size_t>(y) * FWidth * c;
    for (int x = -radius; x < FWidth + radius; ++x) {
        const float* p = src + static_cast<std::size_t>(std::clamp(x, 0, FWidth - 1)) * c;
        std::copy_n(p, c, padded + static_cast<std::size_t>(x + radius) * c);
    }
    return padded;
}

void TBoxMeanRows::Row(int y, float* sum) {
    const int n = FWidth * FChannels;
    const float area = static_cast<float>(FSize * FSize);
    const int r = FSize / 2;
    std::fill_n(sum, n, 0.0f);
    for (int dy = -r; dy <= r; ++dy) {
        const float* padded = Padded(y + dy);
        for (int dx = 0; dx < FSize; ++dx)
            AddRow(sum, padded + dx * FChannels, n);
    }
    for (int i = 0; i < n; ++i)
        sum[i] /= area;
}

namespace {

void MeanRows(const float* in, float* out, int width, int height, int channels, int size, int first,
              int last) {
    TBoxMeanRows means(in, width, height, channels, size);
    const std::size_t n = static_cast<std::size_t>(width) * channels;
    for (int y = first; y < last; ++y)
        means.Row(y, out + static_cast<std::size_t>(y) * n);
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
