#pragma once
// The margin test of PreciseLanes.h on eight double lanes of AVX-512 F. Include it only inside
// a region compiled for AVX-512 F (a kernel file's target switch), which its inline code takes.
#include <immintrin.h>

namespace qv::lanes512 {

// The floats of d into out, and a bit for each lane whose d - margin and d + margin round to
// the same float (the margin |d| x 1e-12 of ExtendedToFloat; a NaN lane never does).
inline int Settled(__m512d d, __m256& out) {
    const __m512d margin = _mm512_mul_pd(_mm512_abs_pd(d), _mm512_set1_pd(1e-12));
    const __m256 low = _mm512_cvtpd_ps(_mm512_sub_pd(d, margin));
    const __m256 high = _mm512_cvtpd_ps(_mm512_add_pd(d, margin));
    out = low;
    return _mm256_movemask_ps(_mm256_cmp_ps(low, high, _CMP_EQ_OQ));
}

constexpr int AllLanes = 0xFF;

// True when d = a - b came out of double arithmetic without a rounding error in any lane (the
// two-sum's error is 0): then d is the exact difference.
inline bool ExactDifference(__m512d a, __m512d b, __m512d d) {
    const __m512d back = _mm512_sub_pd(d, a);
    const __m512d error = _mm512_add_pd(_mm512_sub_pd(a, _mm512_sub_pd(d, back)),
                                        _mm512_sub_pd(_mm512_sub_pd(_mm512_setzero_pd(), b), back));
    return _mm512_cmp_pd_mask(error, _mm512_setzero_pd(), _CMP_EQ_OQ) == AllLanes;
}

} // namespace qv::lanes512
