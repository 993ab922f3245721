// The median kernels for every x86-64 processor (SSE2), or in plain code elsewhere.
#include "MedianKernels.h"
#include "SelectionNetwork.h"

#include <cstddef>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qv {

namespace {

#if defined(__SSE2__)
// Key, Reg, Lanes, Load, Store, Min and Max form the interface that FillKernels is given, the same
// for every instruction set. SSE2 has 16-bit min and max for signed values only, which is why the
// keys are biased.
struct TKeys16 {
    using Key = std::int16_t;
    using Reg = __m128i;
    static constexpr int Lanes = 8;
    // Unaligned, because a window may start at any key of a row.
    static Reg Load(const Key* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void Store(Key* p, Reg v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    static Reg Min(Reg a, Reg b) { return _mm_min_epi16(a, b); }
    static Reg Max(Reg a, Reg b) { return _mm_max_epi16(a, b); }
};

// SSE2 has no 32-bit min and max: a comparison and a select.
struct TKeys32 {
    using Key = std::int32_t;
    using Reg = __m128i;
    static constexpr int Lanes = 4;
    static Reg Load(const Key* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void Store(Key* p, Reg v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    // Each lane of mask must be all ones or all zeros, as a comparison leaves it; a mixed lane
    // would blend bits of both values.
    static Reg Select(Reg mask, Reg yes, Reg no) {
        return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
    }
    // For a = 5 and b = 3 the mask is set, so Min takes b and Max takes a. Equal keys clear it,
    // and either operand is then right.
    static Reg Min(Reg a, Reg b) { return Select(_mm_cmpgt_epi32(a, b), b, a); }
    static Reg Max(Reg a, Reg b) { return Select(_mm_cmpgt_epi32(a, b), a, b); }
};
#else
// One window at a time, behind the same interface, so the shared kernel code needs no separate
// scalar version.
template <class K> struct TScalarKeys {
    using Key = K;
    using Reg = K;
    static constexpr int Lanes = 1;
    static Reg Load(const Key* p) { return *p; }
    static void Store(Key* p, Reg v) { *p = v; }
    static Reg Min(Reg a, Reg b) { return b < a ? b : a; }
    static Reg Max(Reg a, Reg b) { return a < b ? b : a; }
};
using TKeys16 = TScalarKeys<std::int16_t>;
using TKeys32 = TScalarKeys<std::int32_t>;
#endif

#include "MedianKernels.inl"

} // namespace

TMedianKernels detail::MakeBaselineMedianKernels() {
    TMedianKernels k;
#if defined(__SSE2__)
    k.Name = "SSE2";
#else
    k.Name = "plain";
#endif
    // The key type decides which table is filled: 16-bit keys for Row16, 32-bit keys for Row32.
    FillKernels<TKeys16>(k);
    FillKernels<TKeys32>(k);
    return k;
}

} // namespace qv
