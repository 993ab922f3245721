#include "Resize.h"

#include "GeometryRows.h"

#include <immintrin.h>
#include <new>
#include <type_traits>

namespace qv {

namespace {

// Rows are handled in blocks of eight samples (one AVX register of floats).
constexpr int Lanes = 8;

template <class TPlane> constexpr int ChannelsOf = std::is_same_v<TPlane, TDataContainer> ? 1 : 3;

// The column taps per sample of a row of interleaved channels: channel c of pixel x reads channel
// c of the same source pixels with the same weights. Padded to whole blocks with taps that read
// sample 0 with weight 0.
template <class TWeight>
TAxisTaps<TWeight> PerSample(const TAxisTaps<TWeight>& columns, int channels) {
    const int width = static_cast<int>(columns.Index[0].size());
    const int padded = (width * channels + Lanes - 1) / Lanes * Lanes;
    TAxisTaps<TWeight> taps;
    taps.Count = columns.Count;
    for (int k = 0; k < columns.Count; ++k) {
        taps.Index[k].assign(padded, 0);
        taps.Weight[k].assign(padded, 0);
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) {
                taps.Index[k][x * channels + c] = columns.Index[k][x] * channels + c;
                taps.Weight[k][x * channels + c] = columns.Weight[k][x];
            }
    }
    return taps;
}

template <class TPlane>
bool ResampleNearest(const TPlane& source, TPlane& target, const TProgress& progress, int threads) {
    const int n = target.Width() * ChannelsOf<TPlane>;
    const auto columns = PerSample(NearestTaps(source.Width(), target.Width()), ChannelsOf<TPlane>);
    const auto rows = NearestTaps(source.Height(), target.Height());
    const int* index = columns.Index[0].data();
    return ComputeRows(
        target.Height(), n, threads, progress, [] { return 0; },
        [&](int, int y) {
            const float* in = source.Row(rows.Index[0][y]);
            float* out = target.Row(y);
            for (int s = 0; s < n; ++s)
                out[s] = in[index[s]];
        });
}

template <class TPlane>
bool ResampleBilinear(const TPlane& source, TPlane& target, const TProgress& progress,
                      int threads) {
    const int n = target.Width() * ChannelsOf<TPlane>;
    const auto c = PerSample(BilinearTaps(source.Width(), target.Width()), ChannelsOf<TPlane>);
    const auto rows = BilinearTaps(source.Height(), target.Height());
    return ComputeRows(
        target.Height(), n, threads, progress, [] { return 0; },
        [&](int, int y) {
            const float* a = source.Row(rows.Index[0][y]);
            const float* b = source.Row(rows.Index[1][y]);
            const float wa = rows.Weight[0][y], wb = rows.Weight[1][y];
            float* out = target.Row(y);
            for (int s = 0; s < n; ++s) {
                const int i0 = c.Index[0][s], i1 = c.Index[1][s];
                const float w0 = c.Weight[0][s], w1 = c.Weight[1][s];
                out[s] = (a[i0] * w0 + a[i1] * w1) * wa + (b[i0] * w0 + b[i1] * w1) * wb;
            }
        });
}

// The four-by-four kernels. A target sample is the sum over its four source rows (outer) and four
// source columns (inner) of (v × kx) × ky. The product v × kx depends only on the source row and
// the target column, so it is formed once per source row for the whole target row and kept while
// target rows still read that source row; a target sample then adds sixteen products × ky in the
// same order as the per-pixel sum. With double weights (B-spline) the products are double and each
// addition is done in double and stored in single precision.
template <class TWeight> class TFourByFour {
public:
    TFourByFour(const TAxisTaps<TWeight>& columns, bool avx2)
        : FColumns(columns), FBlocks(static_cast<int>(columns.Index[0].size()) / Lanes),
          FAvx2(avx2), FProducts(static_cast<std::size_t>(Slots) * FBlocks * BlockSize) {}

    // Target row y of n samples into out from the source rows rows[i] with weights ky[i].
    void Row(const float* const source[4], const int rows[4], const TWeight ky[4], float* out,
             int n) {
        const TWeight* q[4];
        for (int i = 0; i < 4; ++i)
            q[i] = Products(source[i], rows[i], rows);
        int s = 0;
        if constexpr (std::is_same_v<TWeight, float>) {
            if (FAvx2) {
                SumBlocksAvx2(q, ky, out, n / Lanes);
                s = n / Lanes * Lanes;
            }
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

    __attribute__((target("avx2"))) static void
    SumBlocksAvx2(const float* const q[4], const float ky[4], float* out, int blocks) {
        for (int b = 0; b < blocks; ++b) {
            __m256 sum = _mm256_setzero_ps();
            for (int i = 0; i < 4; ++i) {
                const __m256 weight = _mm256_set1_ps(ky[i]);
                const float* p = q[i] + static_cast<std::size_t>(b) * BlockSize;
                for (int k = 0; k < 4; ++k)
                    sum = _mm256_add_ps(sum, _mm256_mul_ps(_mm256_loadu_ps(p + k * Lanes), weight));
            }
            _mm256_storeu_ps(out + static_cast<std::size_t>(b) * Lanes, sum);
        }
    }

    // The products of source row r (samples in), computed unless a slot holds them already; the
    // slot taken holds no row of keep.
    const TWeight* Products(const float* in, int r, const int keep[4]) {
        int slot = 0;
        for (; slot < Slots && FTag[slot] != r; ++slot) {
        }
        if (slot < Slots) return Slot(slot);
        for (slot = 0; slot < Slots; ++slot)
            if (FTag[slot] != keep[0] && FTag[slot] != keep[1] && FTag[slot] != keep[2] &&
                FTag[slot] != keep[3])
                break;
        FTag[slot] = r;
        TWeight* q = Slot(slot);
        int b = 0;
        if constexpr (std::is_same_v<TWeight, float>) {
            if (FAvx2) {
                ProductsAvx2(in, FColumns, q, FBlocks);
                b = FBlocks;
            }
        }
        for (int s = b * Lanes; s < FBlocks * Lanes; ++s)
            for (int k = 0; k < 4; ++k)
                q[At(s, k)] =
                    static_cast<TWeight>(in[FColumns.Index[k][s]]) * FColumns.Weight[k][s];
        return q;
    }

    __attribute__((target("avx2"))) static void
    ProductsAvx2(const float* in, const TAxisTaps<float>& c, float* q, int blocks) {
        for (int b = 0; b < blocks; ++b)
            for (int k = 0; k < 4; ++k) {
                const std::size_t s = static_cast<std::size_t>(b) * Lanes;
                const __m256i index =
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c.Index[k].data() + s));
                const __m256 v = _mm256_i32gather_ps(in, index, 4);
                const __m256 w = _mm256_loadu_ps(c.Weight[k].data() + s);
                _mm256_storeu_ps(q + s * 4 + k * Lanes, _mm256_mul_ps(v, w));
            }
    }

    TWeight* Slot(int slot) {
        return FProducts.data() + static_cast<std::size_t>(slot) * FBlocks * BlockSize;
    }

    const TAxisTaps<TWeight>& FColumns;
    int FBlocks;
    bool FAvx2;
    int FTag[Slots] = {-1, -1, -1, -1};
    std::vector<TWeight> FProducts;
};

template <class TPlane, class TWeight>
bool ResampleFourByFour(const TPlane& source, TPlane& target, const TAxisTaps<TWeight>& columns,
                        const TAxisTaps<TWeight>& rows, const TProgress& progress, int threads) {
    const int n = target.Width() * ChannelsOf<TPlane>;
    const auto c = PerSample(columns, ChannelsOf<TPlane>);
    const bool avx2 = __builtin_cpu_supports("avx2");
    return ComputeRows(
        target.Height(), n, threads, progress, [&] { return TFourByFour<TWeight>(c, avx2); },
        [&](TFourByFour<TWeight>& kernel, int y) {
            const float* in[4];
            int r[4];
            TWeight ky[4];
            for (int i = 0; i < 4; ++i) {
                r[i] = rows.Index[i][y];
                in[i] = source.Row(r[i]);
                ky[i] = rows.Weight[i][y];
            }
            kernel.Row(in, r, ky, target.Row(y), n);
        });
}

template <class TPlane>
bool Resample(const TPlane& source, TPlane& target, TResampleKernel kernel,
              const TProgress& progress, int threads) {
    const int w = source.Width(), h = source.Height();
    const int tw = target.Width(), th = target.Height();
    switch (kernel) {
    case TResampleKernel::NearestNeighbor:
        return ResampleNearest(source, target, progress, threads);
    case TResampleKernel::Bilinear:
        return ResampleBilinear(source, target, progress, threads);
    case TResampleKernel::BSpline:
        return ResampleFourByFour(source, target, BSplineTaps(w, tw, TAxis::Columns),
                                  BSplineTaps(h, th, TAxis::Rows), progress, threads);
    default:
        return ResampleFourByFour(source, target, CubicTaps(kernel, w, tw),
                                  CubicTaps(kernel, h, th), progress, threads);
    }
}

template <class TPlane>
std::unique_ptr<TPlane> Resize(const TPlane& source, const TResizeParams& params,
                               const TProgress& progress, int threads) {
    if (params.Width < 1 || params.Height < 1 || source.Width() < 1 || source.Height() < 1)
        return nullptr;
    try {
        auto target = std::make_unique<TPlane>(params.Width, params.Height);
        if (!target->Ok() || !Resample(source, *target, params.Kernel, progress, threads))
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

} // namespace qv
