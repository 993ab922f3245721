#pragma once
// The sky level of a grey frame, which LRGB Combine's "Normalize background" stretches the
// luminance from: the lowest level of an 8192-step histogram that at least a quarter of the
// fullest level's count of pixels reach, one step up and less 1 %.
#include "core/DataContainer.h"

namespace qv {

// The largest and the smallest sample of a plane (NaN samples are passed over); 0 and 0 for an
// empty plane.
struct TSampleRange {
    float Min = 0, Max = 0;
};
TSampleRange SampleRange(const TDataContainer& plane);

// Steps of the histogram. The largest sample falls on step 8192 itself, so the table holds
// 8193 entries: the last keeps the brightest pixels rather than writing past the end.
constexpr int BackgroundSteps = 8192;

// scale = 8192 / max (1 when the largest sample is not above 0); every sample v (negative ones as
// 0) counts on step round(scale * v); counts below a quarter of the largest count are dropped;
// i = the first step left with a count, at most 8190; the level is (i + 1) / scale * 0.99.
double BackgroundLevel(const TDataContainer& plane, const TSampleRange& range);

} // namespace qv
