// The table lookup for processors with AVX2: compiled for it here only and chosen at run time.
#include "PointLookUp.h"

#include "core/CpuFeatures.h"

#if defined(__x86_64__)
#include "core/Rounding.h"

#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace qv {
namespace {

void LookUpAvx2(const float* table, const float* in, float* out, int samples) {
    const __m256 zero = _mm256_setzero_ps(), top = _mm256_set1_ps(65535.0f);
    int i = 0;
    for (; i + 8 <= samples; i += 8) {
        // max(v, 0) gives 0 for NaN: the second operand wins an unordered comparison. The
        // conversion rounds ties to even (the default rounding mode).
        const __m256 v = _mm256_min_ps(_mm256_max_ps(_mm256_loadu_ps(in + i), zero), top);
        _mm256_storeu_ps(out + i, _mm256_i32gather_ps(table, _mm256_cvtps_epi32(v), 4));
    }
    for (; i < samples; ++i) out[i] = table[ClampRound(in[i], 65535.0f)];
}

} // namespace

TLookUpRun Avx2LookUp() {
    return CpuHasAvx2() ? &LookUpAvx2 : nullptr;
}

} // namespace qv

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#else

qv::TLookUpRun qv::Avx2LookUp() {
    return nullptr;
}

#endif
