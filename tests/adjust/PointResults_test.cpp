// The tabulated preview rows: the four-pixel paths must give, byte for byte, what looking each
// sample up on its own gives, the clamps and ties-to-even rounding included.
#include "adjust/PlaneProcess.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace qv;

namespace {

// Distinct display bytes for neighbouring levels, a different pattern per channel.
TPointResults MakeResults(int channels) {
    TPointResults r;
    r.Channels = channels;
    for (int c = 0; c < channels; ++c) {
        r.Shown[c].resize(65536);
        for (int i = 0; i < 65536; ++i)
            r.Shown[c][static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * (7 + 2 * c) + c);
    }
    return r;
}

int LevelOf(float v) {
    if (!(v >= 0)) return 0;
    return static_cast<int>(std::nearbyint(std::min(v, 65535.0f)));
}

const float Samples[] = {0.0f,   1.0f,    2.5f,      3.5f,   -4.0f, 65535.0f, 70000.0f,
                         1000.49f, 254.5f, 12345.0f, 0.5f, std::numeric_limits<float>::quiet_NaN(),
                         65534.5f, 17.0f,  300.0f};
constexpr int SampleCount = sizeof Samples / sizeof Samples[0];

TEST(AdjustPointResults, GreyPreviewRowRepeatsEachLookedUpByteThrice) {
    const TPointResults r = MakeResults(1);
    for (int width = 1; width <= SampleCount; ++width) {
        std::vector<std::uint8_t> bgr(3 * static_cast<std::size_t>(width) + 1, 0xEE);
        r.PreviewGreyRow(Samples, bgr.data(), width);
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(bgr[3 * x + k], r.Shown[0][LevelOf(Samples[x])])
                    << "width " << width << " pixel " << x;
        EXPECT_EQ(bgr.back(), 0xEE) << "written past the row at width " << width;
    }
}

TEST(AdjustPointResults, ColourPreviewRowLooksEachChannelUpInItsOwnTable) {
    const TPointResults r = MakeResults(3);
    const int pixels = SampleCount / 3;
    for (int width = 1; width <= pixels; ++width) {
        std::vector<std::uint8_t> bgr(3 * static_cast<std::size_t>(width) + 1, 0xEE);
        r.PreviewColourRow(Samples, bgr.data(), width);
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) // red first in the planes, last on screen
                EXPECT_EQ(bgr[3 * x + 2 - c], r.Shown[c][LevelOf(Samples[3 * x + c])])
                    << "width " << width << " pixel " << x << " channel " << c;
        EXPECT_EQ(bgr.back(), 0xEE) << "written past the row at width " << width;
    }
}

} // namespace
