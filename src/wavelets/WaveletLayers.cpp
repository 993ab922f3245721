/*
 * Splits an image into smoothed levels and the detail each smoothing removes. Allocate must
 * succeed before DecomposeWavelets, which writes straight into the planes. Each level reads the
 * smoothed plane the previous one wrote, so levels run one after another and only the rows within
 * a level are shared among threads. Colour planes are converted in place once the last level is
 * done.
 */
#include "WaveletLayers.h"

#include "core/AvailableMemory.h"
#include "core/ParallelRows.h"
#include "core/YUV.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qv {

TWaveletLayers::TWaveletLayers(int width, int height, int channels)
    : FWidth(width), FHeight(height), FChannels(channels) {}

std::size_t TWaveletLayers::Bytes(int width, int height, int channels) {
    // The leading size_t keeps the product out of int: 100 x 50 grey gives 2 x 5 x 100 x 50 x 4 =
    // 200000 bytes, 20000 a plane.
    return std::size_t{2} * WaveletLevels * static_cast<std::size_t>(width) * height * channels *
           sizeof(float);
}

bool TWaveletLayers::Allocate() {
    const std::size_t bytes = Bytes(FWidth, FHeight, FChannels);
    if (FWidth <= 0 || FHeight <= 0 || bytes > AvailableMemoryBytes()) return false;
    for (TPageBuffer& plane : FPlanes)
        if (!plane.Allocate(bytes / (2 * WaveletLevels))) {
            // Planes already obtained go back too, since Ok() looks at the first plane alone and
            // must speak for all ten.
            for (TPageBuffer& p : FPlanes)
                p.Release();
            return false;
        }
    return true;
}

namespace {

// One row of smoothed samples from three rows of the level above, inside the frame (samples
// [c, n - c) of rows of n floats, c channels apart). Computed in double, vectorisably; a result
// that lies so close to a rounding boundary of float that extended precision might round it the
// other way is computed again in long double.
void SmoothRow(const float* above, const float* row, const float* below, int n, int c, float* out,
               std::vector<double>& wide) {
    // Staying c floats from both ends skips the frame pixels: 4 colour pixels give n = 12, so i
    // runs from 3 to 8.
    for (int i = c; i < n - c; ++i) {
        const double neighbours = static_cast<double>(above[i - c]) + above[i] + above[i + c] +
                                  row[i - c] + row[i + c] + below[i - c] + below[i] + below[i + c];
        wide[i] = (50.0 * row[i] + 6.0 * neighbours) / 98.0;
    }
    for (int i = c; i < n - c; ++i) {
        const double d = wide[i];
        const double margin = std::fabs(d) * 1e-12;
        const float low = static_cast<float>(d - margin);
        // The sample is settled when both ends of the margin round to one float. NaN and infinity
        // fail this comparison and take the long double path.
        if (low == static_cast<float>(d + margin)) {
            out[i] = low;
            continue;
        }
        const long double neighbours = static_cast<long double>(above[i - c]) + above[i] +
                                       above[i + c] + row[i - c] + row[i + c] + below[i - c] +
                                       below[i] + below[i + c];
        out[i] = static_cast<float>((50.0L * row[i] + 6.0L * neighbours) / 98.0L);
    }
}

// Sk and Dk from S(k-1).
void Level(const float* previous, float* s, float* d, int width, int height, int channels) {
    const std::size_t n = static_cast<std::size_t>(width) * channels;
    const bool smooth = width >= 3 && height >= 3;
    ParallelRows(height, static_cast<long long>(n), HardwareThreads(), [&](int first, int last) {
        std::vector<double> wide(n);
        for (int y = first; y < last; ++y) {
            const float* row = previous + n * y;
            float* out = s + n * y;
            // Copying first gives frame pixels, and images too small to smooth, the previous
            // level's values, so their detail comes out as 0.
            std::copy_n(row, n, out);
            if (smooth && y > 0 && y < height - 1)
                SmoothRow(row - n, row, row + n, static_cast<int>(n), channels, out, wide);
            float* detail = d + n * y;
            for (std::size_t i = 0; i < n; ++i)
                detail[i] = row[i] - out[i];
        }
    });
}

} // namespace

bool DecomposeWavelets(const float* image, TWaveletLayers& layers, const TProgress& progress) {
    const int w = layers.Width(), h = layers.Height(), c = layers.Channels();
    for (int k = 1; k <= WaveletLevels; ++k) {
        if (progress.Cancelled()) return false;
        Level(k == 1 ? image : layers.S(k - 1), layers.S(k), layers.D(k), w, h, c);
        if (k < WaveletLevels) progress.Step(k - 1, WaveletLevels).Set(1);
    }
    if (c == 3) {
        const std::size_t pixels = static_cast<std::size_t>(w) * h;
        // Planes take the place of rows here: i = 0 is S1, 1 is D1, 9 is D5. Converting any sooner
        // would hand Y, U, V to the next level's smoothing.
        ParallelRows(2 * WaveletLevels, static_cast<long long>(pixels), HardwareThreads(),
                     [&](int first, int last) {
                         for (int i = first; i < last; ++i) {
                             const int k = i / 2 + 1;
                             RGBToYUV(i % 2 ? layers.D(k) : layers.S(k), pixels);
                         }
                     });
    }
    progress.Set(1);
    return true;
}

} // namespace qv
