// The hue/saturation/lightness row for processors with AVX2: four pixels a step. Compiled for it
// here only and chosen at run time; everything under the target switch is this file's own.
#include "HSIKernels.h"
#include "core/TargetRegion.h"

#if defined(__x86_64__)
#include <immintrin.h>

QV_TARGET_BEGIN("avx2")

namespace qv {

namespace {

struct TLanes256 {
    using V = __m256d;
    using M = __m256d; // all ones or all zeros per lane
    static constexpr int Lanes = 4;

    static V Splat(double x) { return _mm256_set1_pd(x); }
    static V Max(V a, V b) { return _mm256_max_pd(a, b); }
    static V Min(V a, V b) { return _mm256_min_pd(a, b); }
    template <int P> static M Cmp(V a, V b) { return _mm256_cmp_pd(a, b, P); }
    static V Blend(M m, V no, V yes) { return _mm256_blendv_pd(no, yes, m); }
    static V ZeroUnless(M m, V x) { return _mm256_and_pd(m, x); }
    static M And(M a, M b) { return _mm256_and_pd(a, b); }
    static M Or(M a, M b) { return _mm256_or_pd(a, b); }
    static M AndNot(M a, M b) { return _mm256_andnot_pd(b, a); }
    static bool All(M m) { return _mm256_movemask_pd(m) == 0xF; }

    // Four pixels: r0 g0 b0 r1 g1 b1 r2 g2 | b2 r3 g3 b3.
    static void Load(const float* p, V c[3]) {
        const __m256 low = _mm256_loadu_ps(p);      // floats 0 … 7
        const __m256 high = _mm256_loadu_ps(p + 4); // floats 4 … 11
        for (int i = 0; i < 3; ++i) {
            // Channel i of pixels 0 and 1 (floats i, 3 + i) from low, of pixels 2 and 3
            // (floats 6 + i, 9 + i) from high.
            const __m256 first =
                _mm256_permutevar8x32_ps(low, _mm256_setr_epi32(i, i + 3, 0, 0, 0, 0, 0, 0));
            const __m256 last =
                _mm256_permutevar8x32_ps(high, _mm256_setr_epi32(0, 0, i + 2, i + 5, 0, 0, 0, 0));
            c[i] = _mm256_cvtps_pd(_mm256_castps256_ps128(_mm256_blend_ps(first, last, 0x0C)));
        }
    }
    static void Store(const V c[3], float* p) {
        const __m256 rg = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm256_cvtpd_ps(c[0])),
                                               _mm256_cvtpd_ps(c[1]), 1); // r0..3 g0..3
        const __m256 bb = _mm256_castps128_ps256(_mm256_cvtpd_ps(c[2]));
        // Floats 0 … 7: r0 g0 b0 r1 g1 b1 r2 g2; b from bb at 2 and 5.
        const __m256 front = _mm256_blend_ps(
            _mm256_permutevar8x32_ps(rg, _mm256_setr_epi32(0, 4, 0, 1, 5, 0, 2, 6)),
            _mm256_permutevar8x32_ps(bb, _mm256_setr_epi32(0, 0, 0, 0, 0, 1, 0, 0)), 0x24);
        // Floats 8 … 11: b2 r3 g3 b3.
        const __m256 back = _mm256_blend_ps(
            _mm256_permutevar8x32_ps(rg, _mm256_setr_epi32(0, 3, 7, 0, 0, 0, 0, 0)),
            _mm256_permutevar8x32_ps(bb, _mm256_setr_epi32(2, 0, 0, 3, 0, 0, 0, 0)), 0x09);
        _mm256_storeu_ps(p, front);
        _mm_storeu_ps(p + 8, _mm256_castps256_ps128(back));
    }
};

#include "HSIGroups.inl"

} // namespace

THSIRow detail::Avx2HSIKernel() {
    return &HSIRow<TLanes256>;
}

} // namespace qv

QV_TARGET_END

#else

qv::THSIRow qv::detail::Avx2HSIKernel() {
    return nullptr;
}

#endif
