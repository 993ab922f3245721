// The tabulated preview rows: the four-pixel paths must give, byte for byte, what looking each
// sample up on its own gives, the clamps and ties-to-even rounding included.
#include "adjust/PlaneProcess.h"

#include <cmath>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <vector>

using namespace qv;

namespace {

// Distinct display bytes for neighbouring levels, a different pattern per channel.
TPointResults MakeResults(int channels) {
    TPointResults r;
    r.Channels = channels;
    for (int c = 0; c < channels; ++c) {
        r.Shown[c].resize(TPointResults::ShownSize);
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

// The worker's rows look every sample up in one table (grey, or colour with the same table for
// every channel), eight at a time where the processor allows: every run length up to three
// blocks and a tail, against each sample on its own; nothing written past the run.
TEST(AdjustPointResults, WorkerRowLooksEverySampleUpAtItsLevel) {
    TPointResults r;
    r.Kept[0].resize(65536);
    for (int i = 0; i < 65536; ++i)
        r.Kept[0][static_cast<std::size_t>(i)] = static_cast<float>(i) * 1.5f + 0.25f;
    std::vector<float> in;
    for (int k = 0; k < 3; ++k)
        in.insert(in.end(), std::begin(Samples), std::end(Samples));
    in.insert(in.end(), {std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), 65535.49f, -0.0f});
    for (const int channels : {1, 3}) {
        r.Channels = channels;
        r.SameForAllChannels = channels == 3;
        for (int n = 0; n <= static_cast<int>(in.size()); ++n) {
            std::vector<float> out(static_cast<std::size_t>(n) + 1, -7.0f);
            r.WorkerRow(in.data(), out.data(), n);
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(out[i], r.Kept[0][static_cast<std::size_t>(LevelOf(in[i]))])
                    << "run " << n << ", sample " << i << " (" << in[i] << ')';
            EXPECT_EQ(out[n], -7.0f) << "run " << n;
        }
    }
}

// Every width up to three blocks of eight and a tail, the top level among the samples.
TEST(AdjustPointResults, GreyPreviewRowRepeatsEachLookedUpByteThrice) {
    const TPointResults r = MakeResults(1);
    std::vector<float> in;
    for (int k = 0; k < 2; ++k)
        in.insert(in.end(), std::begin(Samples), std::end(Samples));
    for (int width = 1; width <= static_cast<int>(in.size()); ++width) {
        std::vector<std::uint8_t> bgr(3 * static_cast<std::size_t>(width) + 1, 0xEE);
        r.PreviewGreyRow(in.data(), bgr.data(), width);
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(bgr[3 * x + k], r.Shown[0][LevelOf(in[x])])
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
