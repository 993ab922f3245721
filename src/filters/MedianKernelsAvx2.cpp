// The median kernels for processors with AVX2, compiled for it here only and chosen at run time.
// Every function below the target switch is this file's own (anonymous namespace), so none of
// its AVX2 code can stand in for a baseline function of the same name elsewhere.
#include "MedianKernels.h"
#include "core/TargetRegion.h"
#include "SelectionNetwork.h"

#include <cstddef>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>

QV_TARGET_BEGIN("avx2")

namespace qv {

namespace {

struct TAvx2Keys16 {
    using Key = std::int16_t;
    using Reg = __m256i;
    static constexpr int Lanes = 16;
    static Reg Load(const Key* p) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    static void Store(Key* p, Reg v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    static Reg Min(Reg a, Reg b) { return _mm256_min_epi16(a, b); }
    static Reg Max(Reg a, Reg b) { return _mm256_max_epi16(a, b); }
};

struct TAvx2Keys32 {
    using Key = std::int32_t;
    using Reg = __m256i;
    static constexpr int Lanes = 8;
    static Reg Load(const Key* p) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    static void Store(Key* p, Reg v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    static Reg Min(Reg a, Reg b) { return _mm256_min_epi32(a, b); }
    static Reg Max(Reg a, Reg b) { return _mm256_max_epi32(a, b); }
};

#include "MedianKernels.inl"

void FillAvx2(TMedianKernels& k) {
    FillKernels<TAvx2Keys16>(k);
    FillKernels<TAvx2Keys32>(k);
}

} // namespace

} // namespace qv

QV_TARGET_END

namespace qv {

// Only called once the processor is known to have AVX2.
TMedianKernels detail::MakeAvx2MedianKernels() {
    TMedianKernels k;
    k.Name = "AVX2";
    FillAvx2(k);
    return k;
}

} // namespace qv

#else

namespace qv {

TMedianKernels detail::MakeAvx2MedianKernels() {
    return {};
}

} // namespace qv

#endif
