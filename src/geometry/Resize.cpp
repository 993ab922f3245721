#include "Resize.h"

#include "GeometryRows.h"

#include <algorithm>
#include <immintrin.h>
#include <new>
#include <type_traits>

namespace qv {

TResizeParams ResizeDefaults(const TImageFacts& facts) {
    TResizeParams p;
    p.Width = facts.Width;
    p.Height = facts.Height;
    return p;
}

namespace {

// Rows are handled in blocks of eight samples (one AVX register of floats).
constexpr int Lanes = 8;

template <class TPlane> constexpr int ChannelsOf = std::is_same_v<TPlane, TDataContainer> ? 1 : 3;

// The column taps per sample of a row of interleaved channels: channel c of pixel x reads channel
// c of the same source pixels with the same weights. Padded to whole blocks with copies of the
// last sample's taps of weight 0.
template <class TWeight>
TAxisTaps<TWeight> PerSample(const TAxisTaps<TWeight>& columns, int channels) {
    const int width = static_cast<int>(columns.Index[0].size());
    const int samples = width * channels;
    const int padded = (samples + Lanes - 1) / Lanes * Lanes;
    TAxisTaps<TWeight> taps;
    taps.Count = columns.Count;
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
    return taps;
}

template <class TPlane>
bool ResampleNearest(const TPlane& source, int tw, int th, const TRowBand& band,
                     const TProgress& progress, int threads) {
    const int n = tw * ChannelsOf<TPlane>;
    const auto columns = PerSample(NearestTaps(source.Width(), tw), ChannelsOf<TPlane>);
    const auto rows = NearestTaps(source.Height(), th);
    const int* index = columns.Index[0].data();
    return ComputeRows(
        band, n, threads, progress, [] { return 0; },
        [&](int, int y) {
            const float* in = source.Row(rows.Index[0][y]);
            float* out = band.Row(y);
            for (int s = 0; s < n; ++s)
                out[s] = in[index[s]];
        });
}

template <class TPlane>
bool ResampleBilinear(const TPlane& source, int tw, int th, const TRowBand& band,
                      const TProgress& progress, int threads) {
    const int n = tw * ChannelsOf<TPlane>;
    const auto c = PerSample(BilinearTaps(source.Width(), tw), ChannelsOf<TPlane>);
    const auto rows = BilinearTaps(source.Height(), th);
    return ComputeRows(
        band, n, threads, progress, [] { return 0; },
        [&](int, int y) {
            const float* a = source.Row(rows.Index[0][y]);
            const float* b = source.Row(rows.Index[1][y]);
            const float wa = rows.Weight[0][y], wb = rows.Weight[1][y];
            float* out = band.Row(y);
            for (int s = 0; s < n; ++s) {
                const int i0 = c.Index[0][s], i1 = c.Index[1][s];
                const float w0 = c.Weight[0][s], w1 = c.Weight[1][s];
                out[s] = (a[i0] * w0 + a[i1] * w1) * wa + (b[i0] * w0 + b[i1] * w1) * wb;
            }
        });
}

// The four-by-four kernels' columns. When the sixteen source samples of a block's four taps lie
// within eight consecutive samples of the row (enlarging a grey plane), the block loads those
// eight once and picks each tap's samples out of the register; otherwise it gathers them.
template <class TWeight> struct TColumnPlan {
    int Samples;                // in a target row
    TAxisTaps<TWeight> Taps;    // per sample, padded to whole blocks
    std::vector<int> Start;     // per block: the first of the eight samples, or -1 to gather
    std::vector<int> Offset[4]; // per sample: Taps.Index - Start of its block

    TColumnPlan(const TAxisTaps<TWeight>& columns, int channels, int rowSamples)
        : Samples(static_cast<int>(columns.Index[0].size()) * channels),
          Taps(PerSample(columns, channels)) {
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
__attribute__((target("avx2"))) inline __m256
TapSamples(const float* in, const std::vector<int>& start, const std::vector<int>* offset,
           const std::vector<int>* index, int b, int k, __m256 window) {
    const std::size_t s = static_cast<std::size_t>(b) * Lanes;
    if (start[b] >= 0)
        return _mm256_permutevar8x32_ps(
            window, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(offset[k].data() + s)));
    return _mm256_i32gather_ps(
        in, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(index[k].data() + s)), 4);
}

// Products v x kx of a whole source row, block ordered: eight samples of tap 0, of tap 1, ...
__attribute__((target("avx2"))) void ProductsAvx2(const float* in, const TColumnPlan<float>& plan,
                                                  float* q, int blocks) {
    for (int b = 0; b < blocks; ++b) {
        const __m256 window = plan.Start[b] >= 0 ? _mm256_loadu_ps(in + plan.Start[b]) : __m256{};
        for (int k = 0; k < 4; ++k) {
            const std::size_t s = static_cast<std::size_t>(b) * Lanes;
            const __m256 v = TapSamples(in, plan.Start, plan.Offset, plan.Taps.Index, b, k, window);
            _mm256_storeu_ps(q + s * 4 + k * Lanes,
                             _mm256_mul_ps(v, _mm256_loadu_ps(plan.Taps.Weight[k].data() + s)));
        }
    }
}

// With double weights the samples are widened (exactly) and the products kept in double.
__attribute__((target("avx2"))) void ProductsAvx2(const float* in, const TColumnPlan<double>& plan,
                                                  double* q, int blocks) {
    for (int b = 0; b < blocks; ++b) {
        const __m256 window = plan.Start[b] >= 0 ? _mm256_loadu_ps(in + plan.Start[b]) : __m256{};
        for (int k = 0; k < 4; ++k) {
            const std::size_t s = static_cast<std::size_t>(b) * Lanes;
            const __m256 v = TapSamples(in, plan.Start, plan.Offset, plan.Taps.Index, b, k, window);
            const double* w = plan.Taps.Weight[k].data() + s;
            double* out = q + s * 4 + k * Lanes;
            _mm256_storeu_pd(
                out, _mm256_mul_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(v)), _mm256_loadu_pd(w)));
            _mm256_storeu_pd(out + 4, _mm256_mul_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(v, 1)),
                                                    _mm256_loadu_pd(w + 4)));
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

// The same with double products: each addition in double, the sum kept in single precision.
template <int Group>
__attribute__((target("avx2"))) inline void SumGroupAvx2(const double* const q[4],
                                                         const double ky[4], float* out, int b) {
    __m128 sum[2 * Group]; // the low and high four samples of each block
    for (int g = 0; g < 2 * Group; ++g)
        sum[g] = _mm_setzero_ps();
    for (int i = 0; i < 4; ++i) {
        const __m256d weight = _mm256_set1_pd(ky[i]);
        const double* p = q[i] + static_cast<std::size_t>(b) * 4 * Lanes;
        for (int k = 0; k < 4; ++k)
            for (int g = 0; g < 2 * Group; ++g) {
                const double* four = p + (4 * (g / 2) + k) * Lanes + 4 * (g % 2);
                const __m256d term = _mm256_mul_pd(_mm256_loadu_pd(four), weight);
                sum[g] = _mm256_cvtpd_ps(_mm256_add_pd(_mm256_cvtps_pd(sum[g]), term));
            }
    }
    for (int g = 0; g < Group; ++g)
        _mm256_storeu_ps(out + static_cast<std::size_t>(b + g) * Lanes,
                         _mm256_set_m128(sum[2 * g + 1], sum[2 * g]));
}

template <class TWeight>
__attribute__((target("avx2"))) void SumBlocksAvx2(const TWeight* const q[4], const TWeight ky[4],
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
// per-pixel sum. With double weights (B-spline) the products are double and each addition is done
// in double and stored in single precision.
template <class TWeight> class TFourByFour {
public:
    TFourByFour(const TColumnPlan<TWeight>& plan, bool avx2)
        : FPlan(plan), FBlocks(static_cast<int>(plan.Start.size())), FAvx2(avx2),
          FProducts(static_cast<std::size_t>(Slots) * FBlocks * BlockSize) {}

    // Target row y of n samples into out from the source rows rows[i] with weights ky[i].
    void Row(const float* const source[4], const int rows[4], const TWeight ky[4], float* out,
             int n) {
        const TWeight* q[4];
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

    static float Sum(const TWeight* const q[4], const TWeight ky[4], int s) {
        float sum = 0;
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 4; ++k)
                sum = static_cast<float>(sum + q[i][At(s, k)] * ky[i]);
        return sum;
    }

    // The products of source row r (samples in), computed unless a slot holds them already.
    const TWeight* Products(const float* in, int r, const int keep[4]) {
        for (int slot = 0; slot < Slots; ++slot)
            if (FTag[slot] == r) return Slot(slot);
        const int slot = FreeSlot(keep);
        FTag[slot] = r;
        TWeight* q = Slot(slot);
        // Whole blocks of target samples at once, the rest (and the padding) one by one.
        const int whole = FAvx2 ? FPlan.Samples / Lanes : 0;
        if (whole > 0) ProductsAvx2(in, FPlan, q, whole);
        const TAxisTaps<TWeight>& c = FPlan.Taps;
        for (int s = whole * Lanes; s < FBlocks * Lanes; ++s)
            for (int k = 0; k < 4; ++k)
                q[At(s, k)] = static_cast<TWeight>(in[c.Index[k][s]]) * c.Weight[k][s];
        return q;
    }

    // A slot holding none of the rows the target row reads: of its four rows, the one asked for
    // is in no slot yet, so at most three slots are taken.
    int FreeSlot(const int keep[4]) const {
        int slot = 0;
        while (std::find(keep, keep + 4, FTag[slot]) != keep + 4)
            ++slot;
        return slot;
    }

    TWeight* Slot(int slot) {
        return FProducts.data() + static_cast<std::size_t>(slot) * FBlocks * BlockSize;
    }

    const TColumnPlan<TWeight>& FPlan;
    int FBlocks;
    bool FAvx2;
    int FTag[Slots] = {-1, -1, -1, -1};
    std::vector<TWeight> FProducts;
};

template <class TPlane, class TWeight>
bool ResampleFourByFour(const TPlane& source, int tw, const TRowBand& band,
                        const TAxisTaps<TWeight>& columns, const TAxisTaps<TWeight>& rows,
                        const TProgress& progress, int threads) {
    const int n = tw * ChannelsOf<TPlane>;
    const TColumnPlan<TWeight> plan(columns, ChannelsOf<TPlane>,
                                    source.Width() * ChannelsOf<TPlane>);
    const bool avx2 = __builtin_cpu_supports("avx2");
    return ComputeRows(
        band, n, threads, progress, [&] { return TFourByFour<TWeight>(plan, avx2); },
        [&](TFourByFour<TWeight>& kernel, int y) {
            const float* in[4];
            int r[4];
            TWeight ky[4];
            for (int i = 0; i < 4; ++i) {
                r[i] = rows.Index[i][y];
                in[i] = source.Row(r[i]);
                ky[i] = rows.Weight[i][y];
            }
            kernel.Row(in, r, ky, band.Row(y), n);
        });
}

// The taps of the rows of the band only: a band's rows read source rows near them alone.
template <class TPlane>
bool Resample(const TPlane& source, int tw, int th, const TRowBand& band, TResampleKernel kernel,
              const TProgress& progress, int threads) {
    const int w = source.Width(), h = source.Height();
    switch (kernel) {
    case TResampleKernel::NearestNeighbor:
        return ResampleNearest(source, tw, th, band, progress, threads);
    case TResampleKernel::Bilinear:
        return ResampleBilinear(source, tw, th, band, progress, threads);
    case TResampleKernel::BSpline:
        return ResampleFourByFour(source, tw, band, BSplineTaps(w, tw, TAxis::Columns),
                                  BSplineTaps(h, th, TAxis::Rows), progress, threads);
    default:
        return ResampleFourByFour(source, tw, band, CubicTaps(kernel, w, tw),
                                  CubicTaps(kernel, h, th), progress, threads);
    }
}

bool Fits(int width, int height, const TResizeParams& params) {
    return params.Width >= 1 && params.Height >= 1 && width >= 1 && height >= 1;
}

template <class TPlane>
std::unique_ptr<TPlane> Resize(const TPlane& source, const TResizeParams& params,
                               const TProgress& progress, int threads) {
    if (!Fits(source.Width(), source.Height(), params)) return nullptr;
    try {
        auto target = std::make_unique<TPlane>(params.Width, params.Height);
        const TRowBand band{target->Data(),
                            static_cast<std::size_t>(params.Width) * ChannelsOf<TPlane>, 0,
                            params.Height};
        if (!target->Ok() ||
            !Resample(source, params.Width, params.Height, band, params.Kernel, progress, threads))
            return nullptr;
        return target;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

std::unique_ptr<TDataContainer> ResizeGrey(const TDataContainer& source,
                                           const TResizeParams& params, const TProgress& progress,
                                           int threads) {
    return Resize(source, params, progress, threads);
}

std::unique_ptr<TDataContainerRGB> ResizeColour(const TDataContainerRGB& source,
                                                const TResizeParams& params,
                                                const TProgress& progress, int threads) {
    return Resize(source, params, progress, threads);
}

bool ResizeRows(TPlanes source, const TResizeParams& params, const TRowBand& band,
                const TProgress& progress, int threads) {
    try {
        if (source.Grey)
            return Fits(source.Grey->Width(), source.Grey->Height(), params) &&
                   Resample(*source.Grey, params.Width, params.Height, band, params.Kernel,
                            progress, threads);
        return Fits(source.Colour->Width(), source.Colour->Height(), params) &&
               Resample(*source.Colour, params.Width, params.Height, band, params.Kernel, progress,
                        threads);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace qv
