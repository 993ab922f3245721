#pragma once
// Samples as the median filter's integer keys (MedianKernels.h), and keys back as values.
//
// Grey samples that are all whole numbers in 0 … 65535 (every Grey16 plane) become 16-bit keys;
// any others become 32-bit keys, which order every float as it is, so that a float image's
// median is one of its own samples. Colour channels are 16-bit keys of the channel value rounded
// (ties to even) and clamped to 0 … 65535.
#include <cstdint>

namespace qv {

// 16-bit keys of width grey samples: value - 32768. False (out partly written) when a sample is
// not a whole number in 0 … 65535.
bool GreyKeys16(const float* in, int width, std::int16_t* out);

// 16-bit keys of one colour channel: in points at the channel's first sample, step 3.
void ChannelKeys16(const float* in, int width, std::int16_t* out);

// 32-bit keys of any grey samples, ordered as their values; NaN is below every number, -infinity
// included. Zero keeps no sign.
void GreyKeys32(const float* in, int width, std::int32_t* out);

inline int KeyLevel(std::int16_t key) {
    return key + 32768;
}

// The sample a 32-bit key stands for (a NaN for NaN's key).
float KeyValue(std::int32_t key);

} // namespace qv
