#include "CombineFixtures.h"
#include "combine/BackgroundLevel.h"
#include "combine/LRGBCombine.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

TLRGBChannel ChannelOf(const TDataContainer& plane) {
    const TSampleRange range = SampleRange(plane);
    TLRGBChannel c;
    c.Plane = &plane;
    c.Max = range.Max;
    c.Min = range.Min;
    c.Background = BackgroundLevel(plane, range);
    return c;
}

TEST(BackgroundLevel, FindsTheSkyLevelAndIgnoresSparseLevels) {
    // 100 pixels of sky at 100, 10 dark pixels at 50 (under a quarter of the sky's count) and
    // one star at 1000: scale 8.192, the sky falls on step round(819.2) = 819.
    auto plane = MakePlane(111, 1, [](int x, int) {
        return x < 100 ? 100.0f : x < 110 ? 50.0f : 1000.0f;
    });
    const TSampleRange range = SampleRange(*plane);
    EXPECT_EQ(range.Min, 50);
    EXPECT_EQ(range.Max, 1000);
    EXPECT_DOUBLE_EQ(BackgroundLevel(*plane, range), 820 / 8.192 * 0.99);
    // Forty dark pixels pass the quarter: they are the background now (step round(409.6) = 410).
    auto darker = MakePlane(141, 1, [](int x, int) {
        return x < 100 ? 100.0f : x < 140 ? 50.0f : 1000.0f;
    });
    EXPECT_DOUBLE_EQ(BackgroundLevel(*darker, SampleRange(*darker)), 411 / 8.192 * 0.99);
}

TEST(BackgroundLevel, EdgeFrames) {
    // Every pixel at the maximum lands on step 8192, past the search's last step 8190.
    auto flat = MakePlane(8, 8, [](int, int) { return 300.0f; });
    EXPECT_DOUBLE_EQ(BackgroundLevel(*flat, SampleRange(*flat)), 8191 / (8192 / 300.0) * 0.99);
    // Black: scale 1, step 0.
    auto black = MakePlane(8, 8, [](int, int) { return 0.0f; });
    EXPECT_DOUBLE_EQ(BackgroundLevel(*black, SampleRange(*black)), 0.99);
    // Negative samples count as 0.
    auto negative = MakePlane(10, 1, [](int x, int) { return x < 9 ? -5.0f : 64.0f; });
    EXPECT_DOUBLE_EQ(BackgroundLevel(*negative, SampleRange(*negative)), 1 / 128.0 * 0.99);
}

TEST(LRGBCombine, FourIdenticalGreysGiveGreyInHSL) {
    const int w = 17, h = 5;
    auto grey = MakePlane(w, h, [](int x, int y) { return static_cast<float>(x * 37 + y * 11); });
    const double max = 16 * 37 + 4 * 11;
    TLRGBCombineParams p;
    p.Red = p.Green = p.Blue = p.Luminance = ChannelOf(*grey);
    p.NormalizeBackground = false;
    const auto plane = CombineImage(w, h, LRGBCombineRows(p), TProgress());
    ASSERT_TRUE(plane);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float v = static_cast<float>(std::nearbyint((x * 37 + y * 11) / max * 255));
            const TRGBTriple got = plane->GetRGB(x, y);
            ASSERT_EQ(got.Red, v) << x << "," << y;
            ASSERT_EQ(got.Green, v) << x << "," << y;
            ASSERT_EQ(got.Blue, v) << x << "," << y;
        }
}

TEST(LRGBCombine, TheBrightestFrameReachesFullScaleIn48Bit) {
    // At (1, 0): red at its maximum 1000, green half of 400, blue a fifth of 300; the luminance
    // at its maximum there. Red has the largest maximum.
    auto red = MakePlane(2, 1, [](int x, int) { return x == 1 ? 1000.0f : 10.0f; });
    auto green = MakePlane(2, 1, [](int x, int) { return x == 1 ? 200.0f : 400.0f; });
    auto blue = MakePlane(2, 1, [](int x, int) { return x == 1 ? 60.0f : 300.0f; });
    auto lum = MakePlane(2, 1, [](int x, int) { return x == 1 ? 5000.0f : 20.0f; });
    TLRGBCombineParams p;
    p.Red = ChannelOf(*red);
    p.Green = ChannelOf(*green);
    p.Blue = ChannelOf(*blue);
    p.Luminance = ChannelOf(*lum);
    p.NormalizeBackground = false;
    p.FullScale = 65535;
    for (const TLRGBColourSpace space : {TLRGBColourSpace::HSL, TLRGBColourSpace::Lab}) {
        p.ColourSpace = space;
        const TLRGBCombine combine(p);
        const TColourTriple c = combine.Pixel(combine.ColourSample(p.Red, 1, 0),
                                              combine.ColourSample(p.Green, 1, 0),
                                              combine.ColourSample(p.Blue, 1, 0),
                                              combine.Luminance(1, 0));
        if (space == TLRGBColourSpace::HSL) {
            EXPECT_EQ(c.A, 65535);
            // HSV keeps the ratios: green 0.5 of 400/1000 of full scale, blue 0.2 of 300/1000.
            EXPECT_EQ(c.B, 13107); // 0.5 x 26214
            EXPECT_EQ(c.C, 3932);  // 0.2 x 19660.5
        } else {
            // Lab at full lightness gives the red channel back near 1, clamped at full scale.
            EXPECT_GT(c.A, 60000);
        }
    }
}

TEST(LRGBCombine, LuminanceBelowItsBackgroundIsBlackAndAboveItStretches) {
    // A sky of 100 with a star; the luminance's background level is 820 / 8.192 x 0.99.
    const int w = 111;
    const auto sky = [](int x, int) { return x < 100 ? 100.0f : x < 110 ? 150.0f : 1000.0f; };
    auto red = MakePlane(w, 1, sky), green = MakePlane(w, 1, sky), blue = MakePlane(w, 1, sky);
    auto lum = MakePlane(w, 1, [](int x, int) { return x == 5 ? 60.0f : x < 100 ? 100.0f : 900.0f; });
    TLRGBCombineParams p;
    p.Red = ChannelOf(*red);
    p.Green = ChannelOf(*green);
    p.Blue = ChannelOf(*blue);
    p.Luminance = ChannelOf(*lum);
    p.Red.Intensity = 1.5;
    p.NormalizeBackground = true;
    const double lbg = p.Luminance.Background;
    ASSERT_GT(lbg, 60);
    ASSERT_LT(lbg, 100);
    const TLRGBCombine combine(p);
    // Darker than the background: black, whatever the colour.
    EXPECT_EQ(combine.Luminance(5, 0), 0);
    const auto plane = CombineImage(w, 1, LRGBCombineRows(p), TProgress());
    ASSERT_TRUE(plane);
    const TRGBTriple dark = plane->GetRGB(5, 0);
    EXPECT_EQ(dark.Red, 0);
    EXPECT_EQ(dark.Green, 0);
    EXPECT_EQ(dark.Blue, 0);
    // Above it: (l - Lbg) / (Lmax - Lbg) x (M - min background) + min background.
    const double minBg = std::min({p.Red.Background, p.Green.Background, p.Blue.Background});
    EXPECT_DOUBLE_EQ(combine.Luminance(50, 0), (100 - lbg) / (900 - lbg) * (1000 - minBg) + minBg);
    // The colour samples lose their minimum (100) before the intensity: round((150 - 100) x 1.5).
    EXPECT_EQ(combine.ColourSample(p.Red, 105, 0), 75);
    EXPECT_EQ(combine.ColourSample(p.Green, 105, 0), 50);
    // Outside a frame there is nothing to take the minimum off.
    TLRGBChannel shifted = p.Red;
    shifted.OffsetX = 200;
    EXPECT_EQ(combine.ColourSample(shifted, 105, 0), 0);
}

TEST(LRGBCombine, OffsetsReadEachFrameShifted) {
    // Green offsets (-5, 3): output (x, y) reads green at (x + 5, y - 3).
    const int w = 20, h = 12;
    auto flat = MakePlane(w, h, [](int, int) { return 100.0f; });
    auto green = MakePlane(w, h, [](int x, int y) { return static_cast<float>(x + 20 * y + 1); });
    TLRGBCombineParams p;
    p.Red = p.Blue = p.Luminance = ChannelOf(*flat);
    p.Green = ChannelOf(*green);
    p.Green.OffsetX = -5;
    p.Green.OffsetY = 3;
    p.NormalizeBackground = false;
    const TLRGBCombine combine(p);
    EXPECT_EQ(combine.ColourSample(p.Green, 2, 7), (2 + 5) + 20 * (7 - 3) + 1);
    EXPECT_EQ(combine.ColourSample(p.Green, 15, 7), 0); // column 20 is outside
    EXPECT_EQ(combine.ColourSample(p.Green, 2, 2), 0);  // row -1 is outside
}

TEST(LRGBCombine, LabPixelFollowsTheConversionsWithAbsoluteValues) {
    auto r = MakePlane(1, 1, [](int, int) { return 10.0f; });
    auto g = MakePlane(1, 1, [](int, int) { return 200.0f; });
    auto b = MakePlane(1, 1, [](int, int) { return 40.0f; });
    auto l = MakePlane(1, 1, [](int, int) { return 30.0f; });
    TLRGBCombineParams p;
    p.Red = ChannelOf(*r);
    p.Green = ChannelOf(*g);
    p.Blue = ChannelOf(*b);
    p.Luminance = ChannelOf(*l);
    p.Red.Max = 100, p.Green.Max = 400, p.Blue.Max = 80, p.Luminance.Max = 120;
    p.NormalizeBackground = false;
    p.ColourSpace = TLRGBColourSpace::Lab;
    const TLRGBCombine combine(p);
    const TColourTriple got = combine.Pixel(10, 200, 40, 30);
    const TColourTriple lab = RGBToLab(0.1, 0.5, 0.5);
    const TColourTriple rgb = LabToRGB(30 / 120.0 * 100, lab.B, lab.C);
    const auto expect = [](double v, double scale) {
        return std::min(255.0, std::nearbyint(std::fabs(v) * scale));
    };
    EXPECT_EQ(got.A, expect(rgb.A, 100 / 400.0 * 255));
    EXPECT_EQ(got.B, expect(rgb.B, 255));
    EXPECT_EQ(got.C, expect(rgb.C, 80 / 400.0 * 255));
    // A lightness above the colour's pushes past full scale: clamped.
    EXPECT_EQ(combine.Pixel(10, 200, 40, 1200).B, 255);
}

} // namespace
