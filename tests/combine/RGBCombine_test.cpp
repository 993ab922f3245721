/*
 * Checks how three planes become one colour image, starting with the arithmetic for a single
 * sample. The same row combiner then feeds both the full result and the on-screen preview, and the
 * tests compare each with values worked out here or with one another. The last test covers
 * cancelling and the final progress report.
 */
#include "CombineFixtures.h"
#include "combine/RGBCombine.h"

#include <atomic>
#include <cmath>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

TEST(RGBCombine, ChannelValueRoundsTwiceAndClamps) {
    struct TCase {
        float Sample;
        double Max, K, S, Expected;
    };
    // The sample is first scaled to S and rounded, and only then multiplied by K, rounded again
    // and clamped to 0 … S. Rounding once would differ: 2 of 1000 at K = 0.5 and S = 255 is 0.255
    // either way, but 500 gives 63.75 directly and 0.5 x 128 in two steps. Ties go to the even
    // number.
    const TCase cases[] = {
        {1000, 1000, 1, 255, 255},
        {1000, 1000, 1, 65535, 65535},
        {1000, 1000, 0.5, 255, 128},     // 127.5 to the even 128
        {1000, 1000, 0.5, 65535, 32768}, // 32767.5 to the even 32768
        {500, 1000, 1, 255, 128},        // the first rounding: 127.5 to 128
        {500, 1000, 0.5, 255, 64},       // then 0.5 x 128
        {2, 1000, 1, 255, 1},            // 0.51 rounds to 1 ...
        {2, 1000, 0.5, 255, 0},          // ... and 0.5 x 1 to the even 0
        {1000, 1000, 10, 255, 255},      // intensity saturates
        {-300, 1000, 1, 255, 0},         // negative float samples
        {NAN, 1000, 1, 255, 0},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(RGBChannelValue(c.Sample, c.Max, c.K, c.S), c.Expected)
            << c.Sample << " / " << c.Max << " x " << c.K << " at " << c.S;
}

TEST(RGBCombine, OffsetsShiftEachChannelAndLeaveZeroOutside) {
    const int w = 40, h = 6;
    auto red = MakePlane(w, h, [](int x, int y) { return static_cast<float>(x + 100 * y); });
    auto green = MakePlane(w, h, [](int x, int) { return static_cast<float>(3 * x); });
    auto blue = MakePlane(w, h, [](int, int y) { return static_cast<float>(y + 1); });
    TRGBCombineParams p;
    // Each maximum is the plane's real one: 39 + 500 = 539, 3 x 39 = 117 and 5 + 1 = 6. Intensity
    // and the x and y offsets follow.
    p.Channels = {TCombineChannel{red.get(), 539, 1, 10, 0},
                  TCombineChannel{green.get(), 117, 2, -3, 2},
                  TCombineChannel{blue.get(), 6, 0.5, 0, -1}};
    p.FullScale = 255;
    const auto plane = CombineImage(w, h, RGBCombineRows(p), TProgress());
    ASSERT_TRUE(plane);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const TRGBTriple got = plane->GetRGB(x, y);
            // Red comes from column x - 10: the first ten columns have none.
            const float r = x < 10 ? 0
                                   : static_cast<float>(std::nearbyint(
                                         std::nearbyint((x - 10 + 100 * y) * 255.0 / 539)));
            // An offset of (-3, 2) means output (x, y) reads green at (x + 3, y - 2), so the last
            // three columns and first two rows are 0. Doubling also clamps: source column 20 gives
            // 131, then 262, then 255.
            const int gx = x + 3, gy = y - 2;
            const float g = gx < w && gy >= 0
                                ? static_cast<float>(std::min(
                                      255.0, std::nearbyint(2 * std::nearbyint(3 * gx * 255.0 / 117))))
                                : 0;
            // Offset -1 reads one row further down, which leaves the last output row without blue.
            const int by = y + 1;
            const float b = by < h ? static_cast<float>(std::nearbyint(
                                         0.5 * std::nearbyint((by + 1) * 255.0 / 6)))
                                   : 0;
            ASSERT_EQ(got.Red, r) << x << "," << y;
            ASSERT_EQ(got.Green, g) << x << "," << y;
            ASSERT_EQ(got.Blue, b) << x << "," << y;
        }
}

TEST(RGBCombine, PreviewWritesBytesOfTheAreaOnlyAndAgreesWithTheResult) {
    const int w = 300, h = 200; // enough rows for more than one chunk and thread
    auto a = MakePlane(w, h, [](int x, int y) { return static_cast<float>((x * 7 + y * 13) % 997); });
    auto b = MakePlane(w, h, [](int x, int y) { return static_cast<float>(x * y % 4001); });
    TRGBCombineParams p;
    // The middle channel leaves intensity and offsets at their defaults; both paths use the same
    // parameters, so the comparison holds for any defaults.
    p.Channels = {TCombineChannel{a.get(), 996, 1.3, 2, 1}, TCombineChannel{b.get(), 4000},
                  TCombineChannel{a.get(), 996, 0.7, -5, 0}};
    const auto whole = CombineImage(w, h, RGBCombineRows(p), TProgress());
    ASSERT_TRUE(whole);
    TScreenBitmap bitmap;
    ASSERT_TRUE(bitmap.SetSize(w, h));
    // Left and top are inside the area, right and bottom are not: columns 50 to 259 and rows 20 to
    // 189 are written.
    const TPixelArea area{50, 20, 260, 190};
    ASSERT_TRUE(CombinePreview(RGBCombineRows(p), area, bitmap, TProgress()));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The bitmap keeps three bytes per pixel in the order blue, green, red, the reverse of
            // the triple's members.
            const std::uint8_t* px = bitmap.Row(y) + 3 * x;
            const bool inside = x >= area.Left && x < area.Right && y >= area.Top &&
                                y < area.Bottom;
            const TRGBTriple v = whole->GetRGB(x, y);
            ASSERT_EQ(px[0], inside ? v.Blue : 0) << x << "," << y;
            ASSERT_EQ(px[1], inside ? v.Green : 0) << x << "," << y;
            ASSERT_EQ(px[2], inside ? v.Red : 0) << x << "," << y;
        }
}

TEST(RGBCombine, CancelGivesNoResultAndProgressReachesTheEnd) {
    auto a = MakePlane(64, 64, [](int x, int) { return static_cast<float>(x); });
    TRGBCombineParams p;
    p.Channels = {TCombineChannel{a.get(), 63}, TCombineChannel{a.get(), 63},
                  TCombineChannel{a.get(), 63}};
    // Set before the call, so the result must be empty however fast the rows would be done.
    const std::atomic<bool> cancel{true};
    EXPECT_FALSE(CombineImage(64, 64, RGBCombineRows(p), TProgress(nullptr, &cancel)));
    int last = -1;
    EXPECT_TRUE(CombineImage(64, 64, RGBCombineRows(p),
                             TProgress([&](int percent) { last = percent; }, nullptr)));
    EXPECT_EQ(last, 100);
}

} // namespace
