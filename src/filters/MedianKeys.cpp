#include "MedianKeys.h"

#include "core/Rounding.h"

#include <bit>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qv {

namespace {

// Rounded into 0 … 65535 exactly when -0.5 <= v < 65535.5 (ties to even: 65535.5 gives 65536).
bool RoundsIntoWords(float v) {
    return v >= -0.5f && v < 65535.5f;
}

// Flips the magnitude bits of negative floats, so that signed integer order is value order.
std::int32_t OrderedBits(float v) {
    const auto bits = std::bit_cast<std::int32_t>(v);
    return bits < 0 ? bits ^ 0x7FFFFFFF : bits;
}

float RoundedSample(float v) {
    constexpr float Limit = 9223372036854775808.0f; // 2^63
    if (!(std::fabs(v) < Limit)) return -Limit;
    // + 0.0f: a whole number carries no sign of zero.
    return std::nearbyint(v) + 0.0f;
}

} // namespace

bool GreyKeys16(const float* in, int width, std::int16_t* out, bool whole) {
    int x = 0;
#if defined(__SSE2__)
    const __m128 low = _mm_set1_ps(-0.5f), high = _mm_set1_ps(65535.5f);
    const __m128i bias = _mm_set1_epi32(32768);
    for (; x + 8 <= width; x += 8) {
        const __m128 a = _mm_loadu_ps(in + x), b = _mm_loadu_ps(in + x + 4);
        // Both comparisons are false for NaN.
        __m128 fits = _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(a, low), _mm_cmplt_ps(a, high)),
                                 _mm_and_ps(_mm_cmpge_ps(b, low), _mm_cmplt_ps(b, high)));
        const __m128i ra = _mm_cvtps_epi32(a), rb = _mm_cvtps_epi32(b);
        if (whole)
            fits = _mm_and_ps(fits, _mm_and_ps(_mm_cmpeq_ps(_mm_cvtepi32_ps(ra), a),
                                               _mm_cmpeq_ps(_mm_cvtepi32_ps(rb), b)));
        if (_mm_movemask_ps(fits) != 0xF) return false;
        const __m128i keys = _mm_packs_epi32(_mm_sub_epi32(ra, bias), _mm_sub_epi32(rb, bias));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), keys);
    }
#endif
    for (; x < width; ++x) {
        const float v = in[x];
        if (!RoundsIntoWords(v)) return false;
        const std::int32_t level = RoundInt(v);
        if (whole && static_cast<float>(level) != v) return false;
        out[x] = static_cast<std::int16_t>(level - 32768);
    }
    return true;
}

void ChannelKeys16(const float* in, int width, std::int16_t* out) {
    for (int x = 0; x < width; ++x, in += 3)
        out[x] = static_cast<std::int16_t>(ClampRound(*in, 65535.0f) - 32768);
}

void GreyKeys32(const float* in, int width, std::int32_t* out) {
    for (int x = 0; x < width; ++x)
        out[x] = OrderedBits(RoundedSample(in[x]));
}

float KeyValue(std::int32_t key) {
    return std::bit_cast<float>(key < 0 ? key ^ 0x7FFFFFFF : key);
}

} // namespace qv
