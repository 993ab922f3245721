#include "UnsharpMask.h"

#include "core/Avx2Clones.h"
#include "UnsharpCommand.h"
#include "core/ParallelRows.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace qv {

namespace {

// Rows of the horizontal pass run side by side: their running sums are independent chains, so
// the processor overlaps them instead of waiting on one. Eight rows make the lanes of one vector
// of sums, each lane taking its row's samples in the same order as one row alone would.
constexpr int RowsAtOnce = 8;
using TLanes = float __attribute__((vector_size(32)));

// Rows y0 … y0 + 7 with their samples interleaved: column c of row r (c from -radius - 1 to
// width + radius - 1, edge samples repeated) at lanes[(c + radius + 1) x 8 + r].
QV_AVX2_CLONES void
HorizontalEight(const float* in, int step, int width, int radius, float* out, int y0,
                float* lanes) {
    const int n = 2 * radius + 1;
    const float divisor = static_cast<float>(n);
    for (int r = 0; r < RowsAtOnce; ++r) {
        const float* src = in + static_cast<std::size_t>(y0 + r) * width * step;
        for (int c = -radius - 1; c < width + radius; ++c)
            lanes[static_cast<std::size_t>(c + radius + 1) * RowsAtOnce + r] =
                src[static_cast<std::size_t>(std::clamp(c, 0, width - 1)) * step];
    }
    float* target = out + static_cast<std::size_t>(y0) * width;
    TLanes sums = {}, v;
    for (int c = -radius; c <= radius; ++c) {
        std::memcpy(&v, lanes + static_cast<std::size_t>(c + radius + 1) * RowsAtOnce, sizeof v);
        sums += v;
    }
    for (int x = 0; x < width; ++x) {
        if (x > 0) {
            std::memcpy(&v, lanes + static_cast<std::size_t>(x + radius + radius + 1) * RowsAtOnce,
                        sizeof v);
            sums += v;
            std::memcpy(&v, lanes + static_cast<std::size_t>(x) * RowsAtOnce, sizeof v);
            sums -= v;
        }
        const TLanes mean = sums / divisor;
        for (int r = 0; r < RowsAtOnce; ++r)
            target[static_cast<std::size_t>(r) * width + x] = mean[r];
    }
}

// The horizontal pass over rows first … last - 1.
void HorizontalRows(const float* in, int step, int width, int radius, float* out, int first,
                    int last) {
    const int n = 2 * radius + 1;
    const float divisor = static_cast<float>(n);
    const int padded = width + n;
    std::vector<float> rows(static_cast<std::size_t>(RowsAtOnce) * padded);
    for (int y0 = first; y0 < last; y0 += RowsAtOnce) {
        const int count = std::min(RowsAtOnce, last - y0);
        if (count == RowsAtOnce) {
            HorizontalEight(in, step, width, radius, out, y0, rows.data());
            continue;
        }
        // Row r's sample at column c (-radius - 1 … width + radius - 1) is at padded entry
        // c + radius + 1, the edge samples repeated.
        float sums[RowsAtOnce] = {};
        for (int r = 0; r < count; ++r) {
            const float* src = in + static_cast<std::size_t>(y0 + r) * width * step;
            float* row = rows.data() + static_cast<std::size_t>(r) * padded;
            for (int c = -radius - 1; c < width + radius; ++c)
                row[c + radius + 1] =
                    src[static_cast<std::size_t>(std::clamp(c, 0, width - 1)) * step];
            for (int c = -radius; c <= radius; ++c)
                sums[r] += row[c + radius + 1];
            out[static_cast<std::size_t>(y0 + r) * width] = sums[r] / divisor;
        }
        for (int x = 1; x < width; ++x)
            for (int r = 0; r < count; ++r) {
                const float* row = rows.data() + static_cast<std::size_t>(r) * padded;
                sums[r] += row[x + radius + radius + 1];
                sums[r] -= row[x];
                out[static_cast<std::size_t>(y0 + r) * width + x] = sums[r] / divisor;
            }
    }
}

// The vertical pass over columns first … last - 1, a row of running sums at a time.
void VerticalColumns(const float* in, int width, int height, int radius, float* out, int first,
                     int last) {
    const float divisor = static_cast<float>(2 * radius + 1);
    const int count = last - first;
    std::vector<float> sums(static_cast<std::size_t>(count), 0.0f);
    auto row = [&](int y) {
        return in + static_cast<std::size_t>(std::clamp(y, 0, height - 1)) * width + first;
    };
    for (int y = -radius; y <= radius; ++y) {
        const float* src = row(y);
        for (int i = 0; i < count; ++i)
            sums[i] += src[i];
    }
    for (int y = 0; y < height; ++y) {
        if (y > 0) {
            const float* enter = row(y + radius);
            const float* leave = row(y - radius - 1);
            for (int i = 0; i < count; ++i) {
                sums[i] += enter[i];
                sums[i] -= leave[i];
            }
        }
        float* dst = out + static_cast<std::size_t>(y) * width + first;
        for (int i = 0; i < count; ++i)
            dst[i] = sums[i] / divisor;
    }
}

} // namespace

bool IsValid(const TUnsharpParams& params) {
    const float r = std::nearbyint(params.Radius);
    return r >= 1 && r <= 20 && params.Amount >= 0 && params.Amount <= 40;
}

bool BoxBlur(const float* in, int step, int width, int height, int radius, float* blur, float* temp,
             const TProgress& progress) {
    // Bands of rows (columns), cancel polled between them.
    constexpr int Band = 64;
    std::atomic<bool> stopped{false};
    const int rowBands = (height + Band - 1) / Band;
    ParallelRows(rowBands, static_cast<long long>(width) * Band, HardwareThreads(),
                 [&](int a, int b) {
                     for (int i = a; i < b && !stopped; ++i) {
                         if (progress.Cancelled()) stopped = true;
                         HorizontalRows(in, step, width, radius, temp, i * Band,
                                        std::min(height, (i + 1) * Band));
                     }
                 });
    if (stopped) return false;
    progress.Set(0.5);
    const int columnBands = (width + Band - 1) / Band;
    ParallelRows(
        columnBands, static_cast<long long>(height) * Band, HardwareThreads(), [&](int a, int b) {
            if (progress.Cancelled()) {
                stopped = true;
                return;
            }
            VerticalColumns(temp, width, height, radius, blur, a * Band, std::min(width, b * Band));
        });
    if (stopped) return false;
    progress.Set(1);
    return true;
}

bool RunUnsharpMask(const TUnsharpParams& params, const TImageFacts& facts, TDataContainer* grey,
                    TDataContainerRGB* colour, const TProgress& progress) {
    const TPreparedProcess made = PrepareProcess<TUnsharpParams, MakeUnsharpProcess>(
        params, facts, {grey, colour}, progress.Stage(0, 0.5));
    if (!made.Ok || !made.Process) return false;
    return RunProcess(*made.Process, facts, {grey, colour}, progress.Stage(0.5, 1),
                      TProgressRule::RowIndex);
}

} // namespace qv
