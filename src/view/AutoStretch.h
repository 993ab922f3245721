#pragma once
// Auto Stretch: a display range for grey data from robust statistics of the frame, so that a raw
// astronomical frame shows its sky as a dark grey and its stars as white instead of a black
// picture with a few bright dots.
//
// The rule, from a sample of the frame (finite values only) and the frame's data range
// DataMin...DataMax:
//   m      the median of the sample
//   sigma  1.4826 x the median absolute deviation from m (the noise, as a Gaussian's sigma)
//   black  max(DataMin, m - 2.8 sigma)
//   white  min(DataMax, black + (m - black) / 0.25): the sky's median shows at a quarter of white
// With an unlimited white point that is m + 8.4 sigma. A sample without spread (more than half of
// it one value) has no noise to go by; then the range is the data range, as "Min and Max" gives.
// A sky at or above the top of the data (white not above black) gives the data range too.
#include "core/fimage.h"

#include <vector>

namespace qv {

struct TAutoStretchRange {
    double Black = 0;
    double White = 0;
    bool operator==(const TAutoStretchRange&) const = default;
};

// The constants of the rule above.
constexpr double AutoStretchMADScale = 1.4826;
constexpr double AutoStretchShadowSigmas = 2.8;
constexpr double AutoStretchSkyLevel = 0.25;
// About this many pixels are sampled: enough for stable medians, few enough to be quick on a
// 6000 x 4000 frame.
constexpr long long AutoStretchSampleTarget = 250000;

// The grid step of the sample: every step-th column of every step-th row, step >= 1, chosen so
// that the sample holds at most about AutoStretchSampleTarget pixels.
int AutoStretchStep(int width, int height);

// The finite samples of a Grey16 or Grey32 image on the grid of AutoStretchStep, starting half a
// step in; empty for other kinds and empty images.
std::vector<float> AutoStretchSample(const TFImage& image);

// The rule applied to a sample (reordered on the way) and the data range. An empty sample gives
// the data range.
TAutoStretchRange AutoStretchFromSample(std::vector<float>& sample, double dataMin, double dataMax);

// The range for an image, from its sample and its data range.
TAutoStretchRange AutoStretchRange(const TFImage& image, double dataMin, double dataMax);

} // namespace qv
