#pragma once
// Samples as the median filter's integer keys (MedianKernels.h), and keys back as values.
//
// A window's samples are rounded to whole numbers before they are ordered. Grey samples whose
// rounded values all lie in 0 … 65535 (every Grey16 plane, most Grey32 ones) become 16-bit keys;
// any others become 32-bit keys, which order every float. Colour channels are 16-bit keys of the
// channel value clamped to 0 … 65535. Rounding is ties to even.
#include <cstdint>

namespace qv {

// 16-bit keys of width grey samples: value - 32768. False (out partly written) when a sample
// does not round into 0 … 65535, or with whole, when a sample is not a whole number in that
// range.
bool GreyKeys16(const float* in, int width, std::int16_t* out, bool whole = false);

// 16-bit keys of one colour channel: in points at the channel's first sample, step 3.
void ChannelKeys16(const float* in, int width, std::int16_t* out);

// 32-bit keys of any grey samples, ordered as their rounded values. The rounded value of a sample
// the processor cannot convert to a 64-bit integer (NaN, infinite, 2^63 or more in size) is its
// "integer indefinite", -2^63: below every other. Zero keeps no sign.
void GreyKeys32(const float* in, int width, std::int32_t* out);

inline int KeyLevel(std::int16_t key) {
    return key + 32768;
}

// The rounded value a 32-bit key stands for.
float KeyValue(std::int32_t key);

} // namespace qv
