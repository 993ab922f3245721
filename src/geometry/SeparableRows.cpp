#include "SeparableRows.h"

#include <algorithm>
#include <immintrin.h>
#include <vector>

namespace qv {

namespace {

// Rows are handled in blocks of eight samples (one AVX register of floats).
constexpr int Lanes = 8;

// The taps of positions 0 … count - 1 of an axis: tap k of position p reads source index
// Index[k][p] with weight Weight[k][p]; Inside[p] is false where the position lies outside the
// source (its taps are then those of the nearest position inside, and its result is 0).
struct TAxisTable {
    int Count = 0;
    std::vector<int> Index[4];
    std::vector<float> Weight[4];
    std::vector<char> Inside;
};

// Position p at (f0 + step x p) / divisor.
TAxisTable AxisTable(TResampleKernel kernel, double f0, double step, double divisor, int count,
                     int size) {
    TAxisTable table;
    table.Inside.resize(count);
    for (int p = 0; p < count; ++p) {
        const TAxisTaps taps = AxisTaps(kernel, (f0 + step * p) / divisor, size);
        if (p == 0) {
            table.Count = taps.Count;
            for (int k = 0; k < taps.Count; ++k) {
                table.Index[k].resize(count);
                table.Weight[k].resize(count);
            }
        }
        table.Inside[p] = taps.Inside;
        for (int k = 0; k < taps.Count; ++k) {
            table.Index[k][p] = taps.Index[k];
            table.Weight[k][p] = taps.Weight[k];
        }
    }
    return table;
}

// The column taps per sample of a row of interleaved channels: channel c of pixel x reads channel
// c of the same source pixels with the same weights. Padded to whole blocks with copies of the
// last sample's taps of weight 0.
TAxisTable PerSample(const TAxisTable& columns, int channels) {
    const int width = static_cast<int>(columns.Inside.size());
    const int samples = width * channels;
    const int padded = (samples + Lanes - 1) / Lanes * Lanes;
    TAxisTable taps;
    taps.Count = columns.Count;
    taps.Inside.assign(padded, 0);
    for (int k = 0; k < columns.Count; ++k) {
        taps.Index[k].resize(padded);
        taps.Weight[k].assign(padded, 0);
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) {
                taps.Index[k][x * channels + c] = columns.Index[k][x] * channels + c;
                taps.Weight[k][x * channels + c] = columns.Weight[k][x];
            }
        for (int s = samples; s < padded; ++s)
            taps.Index[k][s] = taps.Index[k][samples - 1];
    }
    for (int s = 0; s < samples; ++s)
        taps.Inside[s] = columns.Inside[s / channels];
    return taps;
}

// What a target row shares: the column taps per sample, the row taps, and the samples outside
// the source that are set to 0 once the row is computed.
struct TSeparable {
    int Samples;
    TAxisTable Columns;
    TAxisTable Rows;

    // Outside rows are 0 throughout; otherwise the loop computes the row and this clears its
    // outside samples. True when the row still needs computing.
    bool Prepare(float* out, int y) const {
        if (!Rows.Inside[y]) {
            std::fill(out, out + Samples, 0.0f);
            return false;
        }
        return true;
    }
    void Clear(float* out) const {
        for (int s = 0; s < Samples; ++s)
            if (!Columns.Inside[s]) out[s] = 0;
    }
};

template <class TPlane>
TSeparable Tables(const TPlane& source, const TGridMap& map, TResampleKernel kernel, int width,
                  const TRowBand& band) {
    constexpr int channels = ChannelsOf<TPlane>;
    return {width * channels,
            PerSample(AxisTable(kernel, map.X0, map.Xx, map.XD, width, source.Width()), channels),
            AxisTable(kernel, map.Y0, map.Yy, map.YD, band.Last, source.Height())};
}

template <class TPlane>
bool ResampleNearest(const TPlane& source, const TSeparable& t, const TRowBand& band,
                     const TProgress& progress, int threads) {
    const int* index = t.Columns.Index[0].data();
    return ComputeRows(
        band, t.Samples, threads, progress, [] { return 0; },
        [&](int, int y) {
            float* out = band.Row(y);
            if (!t.Prepare(out, y)) return;
            const float* in = source.Row(t.Rows.Index[0][y]);
            for (int s = 0; s < t.Samples; ++s)
                out[s] = in[index[s]];
            t.Clear(out);
        });
}

template <class TPlane>
bool ResampleBilinear(const TPlane& source, const TSeparable& t, const TRowBand& band,
                      const TProgress& progress, int threads) {
    const TAxisTable& c = t.Columns;
    return ComputeRows(
        band, t.Samples, threads, progress, [] { return 0; },
        [&](int, int y) {
            float* out = band.Row(y);
            if (!t.Prepare(out, y)) return;
            const float* a = source.Row(t.Rows.Index[0][y]);
            const float* b = source.Row(t.Rows.Index[1][y]);
            const float wa = t.Rows.Weight[0][y], wb = t.Rows.Weight[1][y];
            for (int s = 0; s < t.Samples; ++s) {
                const int i0 = c.Index[0][s], i1 = c.Index[1][s];
                const float w0 = c.Weight[0][s], w1 = c.Weight[1][s];
                out[s] = (a[i0] * w0 + a[i1] * w1) * wa + (b[i0] * w0 + b[i1] * w1) * wb;
            }
            t.Clear(out);
        });
}

// The four-by-four kernels' columns. When the sixteen source samples of a block's four taps lie
// within eight consecutive samples of the row (enlarging a grey plane), the block loads those
// eight once and picks each tap's samples out of the register; otherwise it gathers them.
struct TColumnPlan {
    int Samples;                // in a target row
    const TAxisTable& Taps;     // per sample, padded to whole blocks
    std::vector<int> Start;     // per block: the first of the eight samples, or -1 to gather
    std::vector<int> Offset[4]; // per sample: Taps.Index - Start of its block

    TColumnPlan(const TAxisTable& taps, int samples, int rowSamples)
        : Samples(samples), Taps(taps) {
        const int blocks = static_cast<int>(Taps.Index[0].size()) / Lanes;
        Start.assign(blocks, -1);
        for (int k = 0; k < 4; ++k)
            Offset[k].resize(Taps.Index[k].size());
        for (int b = 0; b < blocks && rowSamples >= Lanes; ++b) {
            int low = Taps.Index[0][b * Lanes], high = low;
            for (int k = 0; k < 4; ++k)
                for (int s = b * Lanes; s < (b + 1) * Lanes; ++s) {
                    low = std::min(low, Taps.Index[k][s]);
                    high = std::max(high, Taps.Index[k][s]);
                }
            const int start = std::min(low, rowSamples - Lanes);
            if (high - start >= Lanes) continue;
            Start[b] = start;
            for (int k = 0; k < 4; ++k)
                for (int s = b * Lanes; s < (b + 1) * Lanes; ++s)
                    Offset[k][s] = Taps.Index[k][s] - start;
        }
    }
};

// The eight source samples of tap k of block b.
__attribute__((target("avx2"))) inline __m256 TapSamples(const float* in, const TColumnPlan& plan,
                                                         int b, int k, __m256 window) {
    const std::size_t s = static_cast<std::size_t>(b) * Lanes;
    if (plan.Start[b] >= 0)
        return _mm256_permutevar8x32_ps(
            window,
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(plan.Offset[k].data() + s)));
    return _mm256_i32gather_ps(
        in, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(plan.Taps.Index[k].data() + s)),
        4);
}

// Products v x kx of a whole source row, block ordered: eight samples of tap 0, of tap 1, ...
__attribute__((target("avx2"))) void ProductsAvx2(const float* in, const TColumnPlan& plan,
                                                  float* q, int blocks) {
    for (int b = 0; b < blocks; ++b) {
        const __m256 window = plan.Start[b] >= 0 ? _mm256_loadu_ps(in + plan.Start[b]) : __m256{};
        for (int k = 0; k < 4; ++k) {
            const std::size_t s = static_cast<std::size_t>(b) * Lanes;
            const __m256 v = TapSamples(in, plan, b, k, window);
            _mm256_storeu_ps(q + s * 4 + k * Lanes,
                             _mm256_mul_ps(v, _mm256_loadu_ps(plan.Taps.Weight[k].data() + s)));
        }
    }
}

// Target samples of Group whole blocks from block b on: sum += q x ky, taps of row 0 first, in
// single precision. Several blocks at once keep several chains of additions in flight.
template <int Group>
__attribute__((target("avx2"))) inline void SumGroupAvx2(const float* const q[4], const float ky[4],
                                                         float* out, int b) {
    __m256 sum[Group];
    for (int g = 0; g < Group; ++g)
        sum[g] = _mm256_setzero_ps();
    for (int i = 0; i < 4; ++i) {
        const __m256 weight = _mm256_set1_ps(ky[i]);
        const float* p = q[i] + static_cast<std::size_t>(b) * 4 * Lanes;
        for (int k = 0; k < 4; ++k)
            for (int g = 0; g < Group; ++g)
                sum[g] = _mm256_add_ps(
                    sum[g], _mm256_mul_ps(_mm256_loadu_ps(p + (4 * g + k) * Lanes), weight));
    }
    for (int g = 0; g < Group; ++g)
        _mm256_storeu_ps(out + static_cast<std::size_t>(b + g) * Lanes, sum[g]);
}

__attribute__((target("avx2"))) void SumBlocksAvx2(const float* const q[4], const float ky[4],
                                                   float* out, int blocks) {
    int b = 0;
    for (; b + 4 <= blocks; b += 4)
        SumGroupAvx2<4>(q, ky, out, b);
    for (; b < blocks; ++b)
        SumGroupAvx2<1>(q, ky, out, b);
}

// A target sample is the sum over its four source rows (outer) and four source columns (inner)
// of (v x kx) x ky. The product v x kx depends only on the source row and the target column, so
// it is formed once per source row for the whole target row and kept while target rows still
// read that source row; a target sample then adds sixteen products x ky in the same order as the
// per-pixel sum.
class TFourByFour {
public:
    TFourByFour(const TColumnPlan& plan, bool avx2)
        : FPlan(plan), FBlocks(static_cast<int>(plan.Start.size())), FAvx2(avx2),
          FProducts(static_cast<std::size_t>(Slots) * FBlocks * BlockSize) {}

    // Target row y of n samples into out from the source rows rows[i] with weights ky[i].
    void Row(const float* const source[4], const int rows[4], const float ky[4], float* out,
             int n) {
        const float* q[4];
        for (int i = 0; i < 4; ++i)
            q[i] = Products(source[i], rows[i], rows);
        int s = 0;
        if (FAvx2) {
            SumBlocksAvx2(q, ky, out, n / Lanes);
            s = n / Lanes * Lanes;
        }
        for (; s < n; ++s)
            out[s] = Sum(q, ky, s);
    }

private:
    static constexpr int Slots = 4;             // a target row reads at most four source rows
    static constexpr int BlockSize = 4 * Lanes; // eight samples of each tap in turn

    // Sample s of a block-ordered product row, tap k.
    static std::size_t At(int s, int k) {
        return static_cast<std::size_t>(s / Lanes) * BlockSize + k * Lanes + s % Lanes;
    }

    static float Sum(const float* const q[4], const float ky[4], int s) {
        float sum = 0;
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 4; ++k)
                sum = sum + q[i][At(s, k)] * ky[i];
        return sum;
    }

    // The products of source row r (samples in), computed unless a slot holds them already.
    const float* Products(const float* in, int r, const int keep[4]) {
        for (int slot = 0; slot < Slots; ++slot)
            if (FTag[slot] == r) return Slot(slot);
        const int slot = FreeSlot(keep);
        FTag[slot] = r;
        float* q = Slot(slot);
        // Whole blocks of target samples at once, the rest (and the padding) one by one.
        const int whole = FAvx2 ? FPlan.Samples / Lanes : 0;
        if (whole > 0) ProductsAvx2(in, FPlan, q, whole);
        const TAxisTable& c = FPlan.Taps;
        for (int s = whole * Lanes; s < FBlocks * Lanes; ++s)
            for (int k = 0; k < 4; ++k)
                q[At(s, k)] = in[c.Index[k][s]] * c.Weight[k][s];
        return q;
    }

    // A slot holding none of the rows the target row reads: of its four rows, the one asked for
    // is in no slot yet, so at most three slots are taken. (A row mirrored at an edge may be read
    // twice; it then holds one slot.)
    int FreeSlot(const int keep[4]) const {
        int slot = 0;
        while (std::find(keep, keep + 4, FTag[slot]) != keep + 4)
            ++slot;
        return slot;
    }

    float* Slot(int slot) {
        return FProducts.data() + static_cast<std::size_t>(slot) * FBlocks * BlockSize;
    }

    const TColumnPlan& FPlan;
    int FBlocks;
    bool FAvx2;
    int FTag[Slots] = {-1, -1, -1, -1};
    std::vector<float> FProducts;
};

template <class TPlane>
bool ResampleFourByFour(const TPlane& source, const TSeparable& t, const TRowBand& band,
                        const TProgress& progress, int threads) {
    const TColumnPlan plan(t.Columns, t.Samples, source.Width() * ChannelsOf<TPlane>);
    const bool avx2 = __builtin_cpu_supports("avx2");
    return ComputeRows(
        band, t.Samples, threads, progress, [&] { return TFourByFour(plan, avx2); },
        [&](TFourByFour& kernel, int y) {
            float* out = band.Row(y);
            if (!t.Prepare(out, y)) return;
            const float* in[4];
            int r[4];
            float ky[4];
            for (int i = 0; i < 4; ++i) {
                r[i] = t.Rows.Index[i][y];
                in[i] = source.Row(r[i]);
                ky[i] = t.Rows.Weight[i][y];
            }
            kernel.Row(in, r, ky, out, t.Samples);
            t.Clear(out);
        });
}

template <class TPlane>
bool Separable(const TPlane& source, const TGridMap& map, TResampleKernel kernel, int width,
               const TRowBand& band, const TProgress& progress, int threads) {
    const TSeparable tables = Tables(source, map, kernel, width, band);
    switch (kernel) {
    case TResampleKernel::NearestNeighbor:
        return ResampleNearest(source, tables, band, progress, threads);
    case TResampleKernel::Bilinear:
        return ResampleBilinear(source, tables, band, progress, threads);
    default:
        return ResampleFourByFour(source, tables, band, progress, threads);
    }
}

} // namespace

bool SeparableRows(const TDataContainer& source, const TGridMap& map, TResampleKernel kernel,
                   int width, const TRowBand& band, const TProgress& progress, int threads) {
    return Separable(source, map, kernel, width, band, progress, threads);
}

bool SeparableRows(const TDataContainerRGB& source, const TGridMap& map, TResampleKernel kernel,
                   int width, const TRowBand& band, const TProgress& progress, int threads) {
    return Separable(source, map, kernel, width, band, progress, threads);
}

} // namespace qv
