#pragma once
// Round to nearest, ties to even, in the processor's default rounding mode: the conversion
// instructions give the same result as std::nearbyint without a library call per sample.
#include <cmath>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qv {

// Valid for |v| < 2^31; callers clamp first.
inline std::int32_t RoundInt(float v) {
#if defined(__SSE2__)
    return _mm_cvtss_si32(_mm_set_ss(v));
#else
    return static_cast<std::int32_t>(std::nearbyint(v));
#endif
}

inline std::int32_t RoundInt(double v) {
#if defined(__SSE2__)
    return _mm_cvtsd_si32(_mm_set_sd(v));
#else
    return static_cast<std::int32_t>(std::nearbyint(v));
#endif
}

// Clamped to 0..hi (NaN to 0), then rounded.
inline std::int32_t ClampRound(float v, float hi) {
    if (!(v >= 0)) return 0;
    if (v > hi) v = hi;
    return RoundInt(v);
}

} // namespace qv
