// The hue/saturation/lightness row for processors with AVX-512 F: eight pixels a step, with mask
// registers for every choice. Compiled for it here only and chosen at run time; everything under
// the target switch is this file's own.
#include "HSIKernels.h"
#include "core/TargetRegion.h"

#if defined(__x86_64__)
#include <immintrin.h>

QV_TARGET_BEGIN("avx512f")

#include "core/RgbLanes512.h"

namespace qv {

namespace {

struct TLanes512 {
    using V = __m512d;
    using M = __mmask8;
    static constexpr int Lanes = 8;

    static V Splat(double x) { return _mm512_set1_pd(x); }
    static V Max(V a, V b) { return _mm512_max_pd(a, b); }
    static V Min(V a, V b) { return _mm512_min_pd(a, b); }
    template <int P> static M Cmp(V a, V b) { return _mm512_cmp_pd_mask(a, b, P); }
    static V Blend(M m, V no, V yes) { return _mm512_mask_blend_pd(m, no, yes); }
    static V ZeroUnless(M m, V x) { return _mm512_maskz_mov_pd(m, x); }
    static M And(M a, M b) { return a & b; }
    static M Or(M a, M b) { return a | b; }
    static M AndNot(M a, M b) { return static_cast<M>(a & ~b); }
    static bool All(M m) { return m == 0xFF; }

    static void Load(const float* p, V c[3]) {
        const lanes512::TPixels8 rgb(p);
        for (int i = 0; i < 3; ++i)
            c[i] = _mm512_cvtps_pd(rgb.C[i]);
    }
    static void Store(const V c[3], float* p) {
        lanes512::TPixels8::Store(_mm512_cvtpd_ps(c[0]), _mm512_cvtpd_ps(c[1]),
                                  _mm512_cvtpd_ps(c[2]), p);
    }
};

#include "HSIGroups.inl"

} // namespace

THSIRow detail::Avx512HSIKernel() {
    return &HSIRow<TLanes512>;
}

} // namespace qv

QV_TARGET_END

#else

qv::THSIRow qv::detail::Avx512HSIKernel() {
    return nullptr;
}

#endif
