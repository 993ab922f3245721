// The DW-MTM kernels for processors with AVX-512 F, compiled for it here only and chosen at run
// time; everything under the target switch is this file's own.
#include "DWMTMKernels.h"
#include "core/TargetRegion.h"
#include "core/CpuFeatures.h"

#if defined(__x86_64__)
#include <immintrin.h>

QV_TARGET_BEGIN("avx512f")

namespace qv {

namespace {

constexpr int Lanes = 16;

// a <= b afterwards, lane by lane, as the eight-lane Order: a < b ? a : b and a < b ? b : a.
inline void Order(__m512& a, __m512& b) {
    const __m512 low = _mm512_min_ps(a, b);
    b = _mm512_max_ps(b, a);
    a = low;
}

// The median of nine in the eight-lane code's steps.
inline __m512 MedianOf9(__m512 a0, __m512 a1, __m512 a2, __m512 b0, __m512 b1, __m512 b2,
                        __m512 d0, __m512 d1, __m512 d2) {
    Order(a0, a1), Order(a1, a2), Order(a0, a1);
    Order(b0, b1), Order(b1, b2), Order(b0, b1);
    Order(d0, d1), Order(d1, d2), Order(d0, d1);
    __m512 lows = _mm512_max_ps(b0, a0); // a0 < b0 ? b0 : a0
    lows = _mm512_max_ps(d0, lows);      // lows < d0 ? d0 : lows
    __m512 highs = _mm512_min_ps(a2, b2);
    highs = _mm512_min_ps(highs, d2);
    Order(a1, b1), Order(b1, d1), Order(a1, b1);
    Order(lows, b1), Order(b1, highs), Order(lows, b1);
    return b1;
}

int RowMedians(const float* const rows[5], int channels, int samples, float* out) {
    const int c = channels;
    int i = 0;
    for (; i + Lanes <= samples; i += Lanes) {
        const auto at = [&](int k, int l) { return _mm512_loadu_ps(rows[k] + i + l * c); };
        _mm512_storeu_ps(out + i, MedianOf9(at(1, 1), at(1, 2), at(1, 3), at(2, 1), at(2, 2),
                                            at(2, 3), at(3, 1), at(3, 2), at(3, 3)));
    }
    return i;
}

// The 25 samples of each window in order, the differences from the median of those within
// low … high added to the sum and counted; a sum that starts at +0 never becomes -0, so leaving
// it alone is adding +0.
int BandMeans(const float* const rows[5], int channels, int samples, const float* medians,
              const float* low, const float* high, float* out) {
    const __m512i one = _mm512_set1_epi32(1);
    int i = 0;
    for (; i + Lanes <= samples; i += Lanes) {
        const __m512 m = _mm512_loadu_ps(medians + i);
        const __m512 lo = _mm512_loadu_ps(low + i), hi = _mm512_loadu_ps(high + i);
        __m512 sum = _mm512_setzero_ps();
        __m512i count = _mm512_setzero_si512();
        for (int k = 0; k < 5; ++k)
            for (int l = 0; l < 5; ++l) {
                const __m512 x = _mm512_loadu_ps(rows[k] + i + l * channels);
                __mmask16 inside = _mm512_cmp_ps_mask(x, lo, _CMP_GE_OQ);
                inside = _mm512_mask_cmp_ps_mask(inside, x, hi, _CMP_LE_OQ);
                sum = _mm512_mask_add_ps(sum, inside, sum, _mm512_sub_ps(x, m));
                count = _mm512_mask_add_epi32(count, inside, count, one);
            }
        count = _mm512_max_epi32(count, one);
        _mm512_storeu_ps(out + i,
                         _mm512_add_ps(m, _mm512_div_ps(sum, _mm512_cvtepi32_ps(count))));
    }
    return i;
}

} // namespace

namespace detail {

TRowMediansKernel Avx512RowMediansKernel() {
    return &RowMedians;
}

TBandMeansKernel Avx512BandMeansKernel() {
    return &BandMeans;
}

} // namespace detail

} // namespace qv

QV_TARGET_END

qv::TRowMediansKernel qv::Avx512RowMedians() {
    return qv::CpuHasAvx512F() ? qv::detail::Avx512RowMediansKernel() : nullptr;
}

qv::TBandMeansKernel qv::Avx512BandMeans() {
    return qv::CpuHasAvx512F() ? qv::detail::Avx512BandMeansKernel() : nullptr;
}

#else

qv::TRowMediansKernel qv::Avx512RowMedians() {
    return nullptr;
}

qv::TBandMeansKernel qv::Avx512BandMeans() {
    return nullptr;
}

#endif
