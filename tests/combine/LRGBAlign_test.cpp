/*
 * Checks the alignment of colour and luminance frames against red, from the area test through
 * sampling to the final offsets. The frames are synthetic stars at known places, so the shift that
 * must be undone is known exactly. The last test also runs a cancelled alignment, which must leave
 * the caller's offsets alone.
 */
#include "CombineFixtures.h"
#include "combine/LRGBAlign.h"

#include <atomic>
#include <cmath>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

TEST(LRGBAlign, AreaMustLieInsideTheFrame) {
    // 64 x 64 about (c, d) in a 100 x 80 frame: 32 <= c <= 67, 32 <= d <= 47.
    EXPECT_TRUE(AlignmentAreaFits(100, 80, 32, 32, 64));
    EXPECT_TRUE(AlignmentAreaFits(100, 80, 67, 47, 64));
    EXPECT_FALSE(AlignmentAreaFits(100, 80, 31, 40, 64));
    EXPECT_FALSE(AlignmentAreaFits(100, 80, 68, 40, 64));
    EXPECT_FALSE(AlignmentAreaFits(100, 80, 50, 48, 64));
}

TEST(LRGBAlign, SamplingPutsTheFarEdgeIntoTheLastColumnAndRow) {
    auto frame = MakePlane(20, 20, [](int x, int y) { return static_cast<float>(100 * y + x); });
    TDataContainer plane(8, 8);
    SampleAlignmentArea(*frame, 10, 9, 8, plane); // pixels 6 … 14 by 5 … 13
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i) {
            // Eight samples span nine pixels: columns 0 to 6 read pixels 6 to 12 and column 7
            // jumps to 14, so pixel 13 is skipped. Rows do the same with pixel 12.
            const int x = i < 7 ? 6 + i : 14, y = j < 7 ? 5 + j : 13;
            ASSERT_EQ(plane.GetValue(i, j), 100 * y + x) << i << "," << j;
        }
}

// Two spots of different height and width on a level of 50, the second 20 right and 11 up of the
// first.
float Star(int x, int y, double cx, double cy) {
    return static_cast<float>(50 + 5000 * std::exp(-((x - cx) * (x - cx) + (y - cy) * (y - cy)) / 8) +
                              3000 * std::exp(-((x - cx - 20) * (x - cx - 20) +
                                                (y - cy + 11) * (y - cy + 11)) / 5));
}

TEST(LRGBAlign, OffsetsUndoEachFramesShiftAgainstRed) {
    const int w = 120, h = 100;
    auto red = MakePlane(w, h, [](int x, int y) { return Star(x, y, 60, 50); });
    // Green's stars lie 5 right and 3 up, blue's 2 left and 4 down, the luminance's in place.
    auto green = MakePlane(w, h, [](int x, int y) { return Star(x, y, 65, 47); });
    auto blue = MakePlane(w, h, [](int x, int y) { return Star(x, y, 58, 54); });
    auto lum = MakePlane(w, h, [](int x, int y) { return 2 * Star(x, y, 60, 50); });
    // Red and luminance must come out as zero, so the array starts at 9 to show that they are
    // really written.
    std::array<TPixelOffset, 4> offsets{TPixelOffset{9, 9}, {9, 9}, {9, 9}, {9, 9}};
    ASSERT_TRUE(AlignToRed({red.get(), green.get(), blue.get(), lum.get()}, 60, 50, 64, offsets));
    EXPECT_EQ(offsets, (std::array<TPixelOffset, 4>{TPixelOffset{0, 0}, {-5, 3}, {2, -4}, {0, 0}}));
    // Stopped: the offsets stay.
    const std::atomic<bool> cancel{true};
    std::array<TPixelOffset, 4> kept{TPixelOffset{1, 2}};
    EXPECT_FALSE(AlignToRed({red.get(), green.get(), blue.get(), lum.get()}, 60, 50, 64, kept,
                            TProgress(nullptr, &cancel)));
    EXPECT_EQ(kept[0], (TPixelOffset{1, 2}));
}

} // namespace
