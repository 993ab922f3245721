/*
 * Maps samples to signed integers that sort as the samples do, so that the kernels get by with
 * integer min and max. GreyKeys16 gives up at the first sample or group that does not fit, while
 * GreyKeys32 takes any float and KeyValue reverses its mapping.
 */
#include "MedianKeys.h"

#include "core/Rounding.h"

#include <bit>
#include <cmath>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qv {

namespace {

// NaN fails the first comparison, so it is never a word.
bool IsWord(float v) {
    return v >= 0 && v <= 65535 && std::nearbyint(v) == v;
}

// Flips the magnitude bits of negative floats, so that signed integer order is value order.
std::int32_t OrderedBits(float v) {
    // Negative floats grow in magnitude as their bits count up. Flipped, -1 becomes 0xC07FFFFF and
    // -2 becomes 0xBFFFFFFF, which is the smaller integer, as it should be.
    const auto bits = std::bit_cast<std::int32_t>(v);
    return bits < 0 ? bits ^ 0x7FFFFFFF : bits;
}

// NaN's key: below -infinity's, and its bits read back as a NaN.
constexpr std::int32_t NaNKey = std::numeric_limits<std::int32_t>::min();

} // namespace

bool GreyKeys16(const float* in, int width, std::int16_t* out) {
    int x = 0;
#if defined(__SSE2__)
    // Loose limits that keep the conversion in range; the comparison with the converted value then
    // rejects fractions, -0.5 among them.
    const __m128 low = _mm_set1_ps(-0.5f), high = _mm_set1_ps(65535.5f);
    const __m128i bias = _mm_set1_epi32(32768);
    for (; x + 8 <= width; x += 8) {
        const __m128 a = _mm_loadu_ps(in + x), b = _mm_loadu_ps(in + x + 4);
        // Both comparisons are false for NaN.
        __m128 fits = _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(a, low), _mm_cmplt_ps(a, high)),
                                 _mm_and_ps(_mm_cmpge_ps(b, low), _mm_cmplt_ps(b, high)));
        const __m128i ra = _mm_cvtps_epi32(a), rb = _mm_cvtps_epi32(b);
        fits = _mm_and_ps(fits, _mm_and_ps(_mm_cmpeq_ps(_mm_cvtepi32_ps(ra), a),
                                           _mm_cmpeq_ps(_mm_cvtepi32_ps(rb), b)));
        if (_mm_movemask_ps(fits) != 0xF) return false;
        // The bias comes off before the pack, which saturates to signed 16 bits: 65535 becomes
        // 32767 and 0 becomes -32768, whereas an unbiased 40000 would be clamped to 32767.
        const __m128i keys = _mm_packs_epi32(_mm_sub_epi32(ra, bias), _mm_sub_epi32(rb, bias));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), keys);
    }
#endif
    for (; x < width; ++x) {
        const float v = in[x];
        if (!IsWord(v)) return false;
        out[x] = static_cast<std::int16_t>(static_cast<std::int32_t>(v) - 32768);
    }
    return true;
}

void ChannelKeys16(const float* in, int width, std::int16_t* out) {
    for (int x = 0; x < width; ++x, in += 3)
        out[x] = static_cast<std::int16_t>(ClampRound(*in, 65535.0f) - 32768);
}

void GreyKeys32(const float* in, int width, std::int32_t* out) {
    for (int x = 0; x < width; ++x)
        // + 0.0f: zero keeps no sign.
        out[x] = std::isnan(in[x]) ? NaNKey : OrderedBits(in[x] + 0.0f);
}

// The flip leaves the sign bit alone, so the same XOR undoes it.
float KeyValue(std::int32_t key) {
    return std::bit_cast<float>(key < 0 ? key ^ 0x7FFFFFFF : key);
}

} // namespace qv
