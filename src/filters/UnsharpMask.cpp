#include "UnsharpMask.h"

#include "core/Avx2Clones.h"
#include "UnsharpCommand.h"
#include "core/ParallelRows.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace qv {

namespace {

// Rows of the horizontal pass run side by side: their running sums are independent chains, so
// the processor overlaps them instead of waiting on one. Eight rows make the lanes of one vector
// of sums, each lane taking its row's samples in the same order as one row alone would.
constexpr int RowsAtOnce = 8;
using TLanes = float __attribute__((vector_size(32)));

// The 8 x 8 block m (m[i] row i) turned so that m[i] holds column i.
inline void Transpose8(TLanes m[8]) {
    TLanes t[8];
    for (int i = 0; i < 8; i += 2) {
        t[i] = __builtin_shufflevector(m[i], m[i + 1], 0, 8, 1, 9, 4, 12, 5, 13);
        t[i + 1] = __builtin_shufflevector(m[i], m[i + 1], 2, 10, 3, 11, 6, 14, 7, 15);
    }
    // u[q] for columns q and q + 4: rows 0 … 3 in u[q], rows 4 … 7 in u[q + 4].
    TLanes u[8];
    for (int half = 0; half < 8; half += 4) {
        u[half] = __builtin_shufflevector(t[half], t[half + 2], 0, 1, 8, 9, 4, 5, 12, 13);
        u[half + 1] = __builtin_shufflevector(t[half], t[half + 2], 2, 3, 10, 11, 6, 7, 14, 15);
        u[half + 2] = __builtin_shufflevector(t[half + 1], t[half + 3], 0, 1, 8, 9, 4, 5, 12, 13);
        u[half + 3] =
            __builtin_shufflevector(t[half + 1], t[half + 3], 2, 3, 10, 11, 6, 7, 14, 15);
    }
    for (int q = 0; q < 4; ++q) {
        m[q] = __builtin_shufflevector(u[q], u[q + 4], 0, 1, 2, 3, 8, 9, 10, 11);
        m[q + 4] = __builtin_shufflevector(u[q], u[q + 4], 4, 5, 6, 7, 12, 13, 14, 15);
    }
}

// Rows of the horizontal pass, eight at a time where they come in eights. src[r] is row r's
// first sample, the others at every step-th float; out[r] receives its width means. lanes holds
// 8 x (width + 2 radius + 1) floats of scratch. Whole blocks of eight columns go in and out of
// the lanes turned as 8 x 8 blocks; the sums are the same either way.
QV_AVX2_CLONES void HorizontalEight(const float* const* src, int step, int width, int radius,
                                    float* const* out, float* lanes) {
    const int n = 2 * radius + 1;
    const float divisor = static_cast<float>(n);
    // Column c of row r (c from -radius - 1 to width + radius - 1, edge samples repeated) at
    // lanes[(c + radius + 1) x 8 + r].
    const auto lane = [&](int c) {
        return lanes + static_cast<std::size_t>(c + radius + 1) * RowsAtOnce;
    };
    int inside = 0;
    if (step == 1)
        for (; inside + RowsAtOnce <= width; inside += RowsAtOnce) {
            TLanes block[RowsAtOnce];
            for (int r = 0; r < RowsAtOnce; ++r)
                std::memcpy(&block[r], src[r] + inside, sizeof(TLanes));
            Transpose8(block);
            for (int i = 0; i < RowsAtOnce; ++i)
                std::memcpy(lane(inside + i), &block[i], sizeof(TLanes));
        }
    for (int r = 0; r < RowsAtOnce; ++r) {
        for (int c = -radius - 1; c < 0; ++c)
            lane(c)[r] = src[r][0];
        for (int c = inside; c < width + radius; ++c)
            lane(c)[r] = src[r][static_cast<std::size_t>(std::min(c, width - 1)) * step];
    }
    TLanes sums = {}, v;
    for (int c = -radius; c <= radius; ++c) {
        std::memcpy(&v, lane(c), sizeof v);
        sums += v;
    }
    TLanes means[RowsAtOnce];
    for (int x = 0; x < width; ++x) {
        if (x > 0) {
            std::memcpy(&v, lane(x + radius), sizeof v);
            sums += v;
            std::memcpy(&v, lane(x - radius - 1), sizeof v);
            sums -= v;
        }
        means[x % RowsAtOnce] = sums / divisor;
        if (x % RowsAtOnce == RowsAtOnce - 1) {
            Transpose8(means);
            for (int r = 0; r < RowsAtOnce; ++r)
                std::memcpy(out[r] + x - (RowsAtOnce - 1), &means[r], sizeof(TLanes));
        }
    }
    for (int x = width - width % RowsAtOnce; x < width; ++x)
        for (int r = 0; r < RowsAtOnce; ++r)
            out[r][x] = means[x % RowsAtOnce][r];
}

// One row of the horizontal pass alone, in the same order of operations as a lane above.
void HorizontalOne(const float* src, int step, int width, int radius, float* out, float* padded) {
    const float divisor = static_cast<float>(2 * radius + 1);
    for (int c = -radius - 1; c < width + radius; ++c)
        padded[c + radius + 1] = src[static_cast<std::size_t>(std::clamp(c, 0, width - 1)) * step];
    float sum = 0;
    for (int c = -radius; c <= radius; ++c)
        sum += padded[c + radius + 1];
    out[0] = sum / divisor;
    for (int x = 1; x < width; ++x) {
        sum += padded[x + radius + radius + 1];
        sum -= padded[x];
        out[x] = sum / divisor;
    }
}

// The vertical step of columns first … last - 1 to row y: sums of the rows y - radius …
// y + radius (clamped), begun top to bottom at row 0, then the entering row added and the
// leaving one subtracted; the means into out.
QV_AVX2_CLONES void VerticalStep(const float* const* window, int radius, bool begin, float* sums,
                                 int first, int last, float divisor, float* out) {
    if (begin) {
        for (int i = first; i < last; ++i)
            sums[i] = 0;
        for (int j = 0; j <= 2 * radius; ++j)
            for (int i = first; i < last; ++i)
                sums[i] += window[j][i];
    } else {
        const float* enter = window[2 * radius + 1];
        const float* leave = window[2 * radius + 2];
        for (int i = first; i < last; ++i) {
            sums[i] += enter[i];
            sums[i] -= leave[i];
        }
    }
    for (int i = first; i < last; ++i)
        out[i] = sums[i] / divisor;
}

// Output rows a band at a time, and the horizontal rows they read in a ring that follows them
// down: the rows of a band's windows, the band's own and 2 radius + 2 more.
constexpr int BandRows = 64;

class TBlurStream {
public:
    TBlurStream(int width, int height, int radius, int step, const TBlurSource& source,
                float* out)
        : FWidth(width), FHeight(height), FRadius(radius), FStep(step),
          FRingRows(BandRows + 2 * radius + 2), FSource(source), FOut(out),
          FRing(static_cast<std::size_t>(FRingRows) * width), FSums(width) {}

    bool Run(const TProgress& progress) {
        for (int a = 0; a < FHeight; a += BandRows) {
            if (progress.Cancelled()) return false;
            const int b = std::min(FHeight, a + BandRows);
            Horizontal(std::min(FHeight, b + FRadius));
            Vertical(a, b);
            progress.Count(b, FHeight);
        }
        return true;
    }

private:
    float* RingRow(int y) {
        return FRing.data() + static_cast<std::size_t>(y % FRingRows) * FWidth;
    }

    // The horizontal rows up to end - 1 not made yet.
    void Horizontal(int end) {
        const int first = FMade;
        if (end <= first) return;
        FMade = end;
        ParallelRows(end - first, FWidth, HardwareThreads(), [&](int i, int j) {
            // Scratch left as it comes: every entry is written before it is read.
            const std::size_t padded = static_cast<std::size_t>(FWidth) + 2 * FRadius + 1;
            const auto lanes = std::make_unique_for_overwrite<float[]>(RowsAtOnce * padded);
            const auto scratch =
                std::make_unique_for_overwrite<float[]>(RowsAtOnce * std::size_t{1} * FWidth);
            const float* src[RowsAtOnce];
            float* out[RowsAtOnce];
            for (int y = first + i; y < first + j; y += RowsAtOnce) {
                const int count = std::min(RowsAtOnce, first + j - y);
                for (int r = 0; r < count; ++r) {
                    src[r] = FSource(y + r, scratch.get() + static_cast<std::size_t>(r) * FWidth);
                    out[r] = RingRow(y + r);
                }
                if (count == RowsAtOnce) {
                    HorizontalEight(src, FStep, FWidth, FRadius, out, lanes.get());
                    continue;
                }
                for (int r = 0; r < count; ++r)
                    HorizontalOne(src[r], FStep, FWidth, FRadius, out[r], lanes.get());
            }
        });
    }

    // Blurred rows a … b - 1 into their places, columns side by side.
    void Vertical(int a, int b) {
        constexpr int Columns = 64;
        const float divisor = static_cast<float>(2 * FRadius + 1);
        const int bands = (FWidth + Columns - 1) / Columns;
        ParallelRows(bands, static_cast<long long>(b - a) * Columns, HardwareThreads(),
                     [&](int i, int j) {
                         const int first = i * Columns, last = std::min(FWidth, j * Columns);
                         std::vector<const float*> window(2 * FRadius + 3);
                         for (int y = a; y < b; ++y) {
                             if (y == 0)
                                 for (int k = 0; k <= 2 * FRadius; ++k)
                                     window[k] = Clamped(k - FRadius);
                             window[2 * FRadius + 1] = Clamped(y + FRadius);
                             window[2 * FRadius + 2] = Clamped(y - FRadius - 1);
                             VerticalStep(window.data(), FRadius, y == 0, FSums.data(), first,
                                          last, divisor,
                                          FOut + static_cast<std::size_t>(y) * FWidth);
                         }
                     });
    }

    const float* Clamped(int y) { return RingRow(std::clamp(y, 0, FHeight - 1)); }

    int FWidth;
    int FHeight;
    int FRadius;
    int FStep;
    int FRingRows;
    const TBlurSource& FSource;
    float* FOut;
    std::vector<float> FRing;
    std::vector<float> FSums;
    int FMade = 0;
};

} // namespace

bool IsValid(const TUnsharpParams& params) {
    const float r = std::nearbyint(params.Radius);
    return r >= 1 && r <= 20 && params.Amount >= 0 && params.Amount <= 40;
}

bool StreamBoxBlur(int width, int height, int radius, int step, const TBlurSource& source,
                   float* out, const TProgress& progress) {
    try {
        return TBlurStream(width, height, radius, step, source, out).Run(progress);
    } catch (const std::bad_alloc&) {
        return false;
    }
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
