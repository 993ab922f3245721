#include "Rotate.h"

#include "GeometryRows.h"
#include "core/Rounding.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <immintrin.h>
#include <new>
#include <numbers>
#include <type_traits>
#include <utility>
#include <vector>

namespace qv {

namespace {

// Everything here is double precision: θ, its sine and cosine, and the doubled coordinates'
// products and sums before they are rounded.
struct TTurn {
    double S = 0;
    double C = 1;
};

TTurn TurnOf(double angle) {
    const double theta = -angle * std::numbers::pi / 180;
    return {std::sin(theta), std::cos(theta)};
}

TRotatedSize SizeOf(int width, int height, TTurn t) {
    return {std::abs(RoundInt(height * t.S)) + std::abs(RoundInt(width * t.C)),
            std::abs(RoundInt(width * t.S)) + std::abs(RoundInt(height * t.C))};
}

// What every target row shares. A target pixel's doubled coordinates are X = 2 (x' - mx - cx) + 1
// and Y likewise; its doubled source coordinates u = round(X c - Y s), v = round(X s + Y c). X c
// and X s depend on the column only, so they are tabulated; Y s and Y c are formed once per row.
struct TRotation {
    int Width, Height; // of the source
    int Cx, Cy;
    std::vector<double> Xc, Xs;
    TTurn Turn;
    int My;

    TRotation(int width, int height, TRotatedSize size, TTurn turn)
        : Width(width), Height(height), Cx(width / 2), Cy(height / 2), Xc(size.Width),
          Xs(size.Width), Turn(turn), My((size.Height - height) / 2) {
        const int mx = (size.Width - width) / 2;
        for (int x = 0; x < size.Width; ++x) {
            const int X = 2 * (x - mx - Cx) + 1;
            Xc[x] = X * turn.C;
            Xs[x] = X * turn.S;
        }
    }

    // Y s and Y c of target row y.
    std::pair<double, double> RowTerms(int y) const {
        const int Y = 2 * (y - My - Cy) + 1;
        return {Y * Turn.S, Y * Turn.C};
    }
};

// Target pixels [from, to) of a row whose Y s and Y c are given. (u - 1) div 2 truncates toward
// zero, as C++ division does.
template <class TPlane>
void RowPlain(const TRotation& r, const TPlane& source, double ys, double yc, float* out, int from,
              int to) {
    constexpr int channels = std::is_same_v<TPlane, TDataContainer> ? 1 : 3;
    for (int x = from; x < to; ++x) {
        const int u = RoundInt(r.Xc[x] - ys);
        const int v = RoundInt(r.Xs[x] + yc);
        const int sx = (u - 1) / 2 + r.Cx;
        const int sy = (v - 1) / 2 + r.Cy;
        float* o = out + static_cast<std::size_t>(x) * channels;
        if (sx >= 0 && sx < r.Width && sy >= 0 && sy < r.Height) {
            const float* p = source.Row(sy) + static_cast<std::size_t>(sx) * channels;
            for (int c = 0; c < channels; ++c)
                o[c] = p[c];
        } else {
            for (int c = 0; c < channels; ++c)
                o[c] = 0;
        }
    }
}

// (a - 1) div 2, truncated toward zero.
__attribute__((target("avx2"))) inline __m256i HalfBelow(__m256i a) {
    const __m256i b = _mm256_sub_epi32(a, _mm256_set1_epi32(1));
    return _mm256_srai_epi32(_mm256_add_epi32(b, _mm256_srli_epi32(b, 31)), 1);
}

// Eight grey pixels at a time: the same roundings (the conversions round to nearest, ties to even,
// as RoundInt does), then one masked gather. Needs width x height below 2^31.
__attribute__((target("avx2"))) void RowGreyAvx2(const TRotation& r, const float* source, double ys,
                                                 double yc, float* out, int blocks) {
    const __m256d ysv = _mm256_set1_pd(ys), ycv = _mm256_set1_pd(yc);
    const __m256i cx = _mm256_set1_epi32(r.Cx), cy = _mm256_set1_epi32(r.Cy);
    const __m256i w = _mm256_set1_epi32(r.Width), h = _mm256_set1_epi32(r.Height);
    const __m256i below = _mm256_set1_epi32(-1);
    for (int b = 0; b < blocks; ++b) {
        const int x = b * 8;
        const __m256i u =
            _mm256_set_m128i(_mm256_cvtpd_epi32(_mm256_sub_pd(_mm256_loadu_pd(&r.Xc[x + 4]), ysv)),
                             _mm256_cvtpd_epi32(_mm256_sub_pd(_mm256_loadu_pd(&r.Xc[x]), ysv)));
        const __m256i v =
            _mm256_set_m128i(_mm256_cvtpd_epi32(_mm256_add_pd(_mm256_loadu_pd(&r.Xs[x + 4]), ycv)),
                             _mm256_cvtpd_epi32(_mm256_add_pd(_mm256_loadu_pd(&r.Xs[x]), ycv)));
        const __m256i sx = _mm256_add_epi32(HalfBelow(u), cx);
        const __m256i sy = _mm256_add_epi32(HalfBelow(v), cy);
        const __m256i inside = _mm256_and_si256(
            _mm256_and_si256(_mm256_cmpgt_epi32(sx, below), _mm256_cmpgt_epi32(w, sx)),
            _mm256_and_si256(_mm256_cmpgt_epi32(sy, below), _mm256_cmpgt_epi32(h, sy)));
        const __m256i index = _mm256_add_epi32(_mm256_mullo_epi32(sy, w), sx);
        _mm256_storeu_ps(out + x, _mm256_mask_i32gather_ps(_mm256_setzero_ps(), source, index,
                                                           _mm256_castsi256_ps(inside), 4));
    }
}

// The rows of the band of the rotated plane.
template <class TPlane>
bool RotateBand(const TPlane& source, const TTurn& turn, const TRotatedSize& size,
                const TRowBand& band, const TProgress& progress, int threads) {
    const int w = source.Width(), h = source.Height();
    const TRotation r(w, h, size, turn);
    const bool gather = std::is_same_v<TPlane, TDataContainer> && __builtin_cpu_supports("avx2") &&
                        static_cast<long long>(w) * h <= INT_MAX;
    const int blocks = gather ? size.Width / 8 : 0;
    return ComputeRows(
        band, size.Width, threads, progress, [] { return 0; },
        [&](int, int y) {
            const auto [ys, yc] = r.RowTerms(y);
            float* out = band.Row(y);
            if (blocks > 0) RowGreyAvx2(r, source.Data(), ys, yc, out, blocks);
            RowPlain(r, source, ys, yc, out, blocks * 8, size.Width);
        });
}

bool Turnable(int width, int height, const TRotateParams& params) {
    return std::isfinite(params.Angle) && width >= 1 && height >= 1;
}

template <class TPlane>
std::unique_ptr<TPlane> Rotate(const TPlane& source, const TRotateParams& params,
                               const TProgress& progress, int threads) {
    const int w = source.Width(), h = source.Height();
    if (!Turnable(w, h, params)) return nullptr;
    const TTurn turn = TurnOf(params.Angle);
    const TRotatedSize size = SizeOf(w, h, turn);
    try {
        auto target = std::make_unique<TPlane>(size.Width, size.Height);
        if (!target->Ok()) return nullptr;
        constexpr int channels = std::is_same_v<TPlane, TDataContainer> ? 1 : 3;
        const TRowBand band{target->Data(), static_cast<std::size_t>(size.Width) * channels, 0,
                            size.Height};
        if (!RotateBand(source, turn, size, band, progress, threads)) return nullptr;
        return target;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

TRotatedSize RotatedSize(int width, int height, double angle) {
    return SizeOf(width, height, TurnOf(angle));
}

std::unique_ptr<TDataContainer> RotateGrey(const TDataContainer& source,
                                           const TRotateParams& params, const TProgress& progress,
                                           int threads) {
    return Rotate(source, params, progress, threads);
}

std::unique_ptr<TDataContainerRGB> RotateColour(const TDataContainerRGB& source,
                                                const TRotateParams& params,
                                                const TProgress& progress, int threads) {
    return Rotate(source, params, progress, threads);
}

bool RotateRows(TPlanes source, const TRotateParams& params, const TRowBand& band,
                const TProgress& progress, int threads) {
    const int w = source.Grey ? source.Grey->Width() : source.Colour->Width();
    const int h = source.Grey ? source.Grey->Height() : source.Colour->Height();
    if (!Turnable(w, h, params)) return false;
    const TTurn turn = TurnOf(params.Angle);
    const TRotatedSize size = SizeOf(w, h, turn);
    return source.Grey ? RotateBand(*source.Grey, turn, size, band, progress, threads)
                       : RotateBand(*source.Colour, turn, size, band, progress, threads);
}

} // namespace qv
