// The median kernels for processors with AVX-512 (F and BW), compiled for it here only and chosen
// at run time. As in MedianKernelsAvx2.cpp, everything under the target switch is this file's
// own.
#include "MedianKernels.h"
#include "core/TargetRegion.h"
#include "SelectionNetwork.h"

#include <cstddef>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>

QV_TARGET_BEGIN("avx512f,avx512bw")

namespace qv {

namespace {

struct TAvx512Keys16 {
    using Key = std::int16_t;
    using Reg = __m512i;
    static constexpr int Lanes = 32;
    static Reg Load(const Key* p) { return _mm512_loadu_si512(p); }
    static void Store(Key* p, Reg v) { _mm512_storeu_si512(p, v); }
    static Reg Min(Reg a, Reg b) { return _mm512_min_epi16(a, b); }
    static Reg Max(Reg a, Reg b) { return _mm512_max_epi16(a, b); }
};

struct TAvx512Keys32 {
    using Key = std::int32_t;
    using Reg = __m512i;
    static constexpr int Lanes = 16;
    static Reg Load(const Key* p) { return _mm512_loadu_si512(p); }
    static void Store(Key* p, Reg v) { _mm512_storeu_si512(p, v); }
    static Reg Min(Reg a, Reg b) { return _mm512_min_epi32(a, b); }
    static Reg Max(Reg a, Reg b) { return _mm512_max_epi32(a, b); }
};

#include "MedianKernels.inl"

void FillAvx512(TMedianKernels& k) {
    FillKernels<TAvx512Keys16>(k);
    FillKernels<TAvx512Keys32>(k);
}

} // namespace

} // namespace qv

QV_TARGET_END

namespace qv {

// Only called once the processor is known to have AVX-512 F and BW.
TMedianKernels detail::MakeAvx512MedianKernels() {
    TMedianKernels k;
    k.Name = "AVX-512";
    FillAvx512(k);
    return k;
}

} // namespace qv

#else

namespace qv {

TMedianKernels detail::MakeAvx512MedianKernels() {
    return {};
}

} // namespace qv

#endif
