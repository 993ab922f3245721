// TGreyRescale::Values eight samples a step for processors with AVX-512 F, compiled for it here
// only and chosen at run time; everything under the target switch is this file's own.
#include "GreyRescale.h"
#include "core/TargetRegion.h"
#include "core/CpuFeatures.h"

#if defined(__x86_64__)
#include <immintrin.h>

QV_TARGET_BEGIN("avx512f")

#include "core/PreciseLanes512.h"

namespace qv {

namespace {

// Value's double part, (max(v, 0) - min) x scale, settled eight at a time; groups with a lane
// not settled go one by one through Value.
void StretchRow(const TGreyRescale& rescale, float* row, int count, double min, double scale) {
    const __m512d low = _mm512_set1_pd(min), factor = _mm512_set1_pd(scale);
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        __m512d v = _mm512_cvtps_pd(_mm256_loadu_ps(row + x));
        v = _mm512_maskz_mov_pd(_mm512_cmp_pd_mask(v, _mm512_setzero_pd(), _CMP_GE_OQ), v);
        __m256 f;
        if (lanes512::Settled(_mm512_mul_pd(_mm512_sub_pd(v, low), factor), f) ==
            lanes512::AllLanes) {
            _mm256_storeu_ps(row + x, f);
            continue;
        }
        for (int j = x; j < x + 8; ++j)
            row[j] = rescale.Value(row[j]);
    }
    for (; x < count; ++x)
        row[x] = rescale.Value(row[x]);
}

} // namespace

TGreyRescale::TStretchRow TGreyRescale::Avx512StretchKernel() {
    return &StretchRow;
}

} // namespace qv

QV_TARGET_END

qv::TGreyRescale::TStretchRow qv::TGreyRescale::Avx512Stretch() {
    return qv::CpuHasAvx512F() ? Avx512StretchKernel() : nullptr;
}

#else

qv::TGreyRescale::TStretchRow qv::TGreyRescale::Avx512Stretch() {
    return nullptr;
}

#endif
