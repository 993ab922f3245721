#include "core/StarField.h"
#include "core/fimage.h"
#include "view/AutoStretch.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace qv {
namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

void LoadField(TFImage& image, const TStarField& field) {
    ASSERT_EQ(image.AllocateGrey(field.Width, field.Height, 0, 0, 16), 0);
    for (int y = 0; y < field.Height; ++y)
        for (int x = 0; x < field.Width; ++x)
            image.SetGrey16(x, y, field.At(x, y));
    image.IsGrey = true;
    ASSERT_EQ(image.ComputeDisplayRange(), 0);
}

// The screen byte of pixel (x, y) of a grey image.
int Shown(const TFImage& image, int x, int y) {
    return image.ScreenBitmap.Row(y)[3 * x];
}

// A raw star frame: under "Min and Max" the sky is nearly black; the auto range puts the black
// point 2.8 noise sigmas under the sky, the sky at a quarter of white and the stars at white.
TEST(AutoStretch, AStarFrameShowsItsSkyGreyAndItsStarsWhite) {
    TStarFieldParams p;
    p.Width = 600;
    p.Height = 400;
    p.Seed = 5;
    const TStarField field = MakeStarField(p);
    TRecordingSink sink;
    TFImage image(sink);
    LoadField(image, field);
    const double noise = std::sqrt(p.Background); // photon noise of the sky

    // The mean grey of the star-free top left corner.
    const auto skyGrey = [&] {
        double sum = 0;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x)
                sum += Shown(image, x, y);
        return sum / 36;
    };
    ASSERT_EQ(image.UpdateBitmap(), 0);
    EXPECT_LT(skyGrey(), 20);

    const TAutoStretchRange range = AutoStretchRange(image, image.DataMin, image.DataMax);
    EXPECT_NEAR(range.Black, p.Background - 2.8 * noise, 0.1 * noise);
    EXPECT_NEAR(range.White, p.Background + 8.4 * noise, 0.3 * noise);

    image.DisplayMin = static_cast<float>(range.Black);
    image.DisplayMax = static_cast<float>(range.White);
    ASSERT_EQ(image.UpdateBitmap(), 0);
    EXPECT_NEAR(skyGrey(), 64, 12);
    for (const TSyntheticStar& star : field.Stars)
        EXPECT_EQ(Shown(image, static_cast<int>(std::lround(star.X)),
                        static_cast<int>(std::lround(star.Y))),
                  255)
            << star.X << ", " << star.Y;
    EXPECT_TRUE(sink.Messages().empty());
}

struct TSampleCase {
    const char* Name;
    std::vector<float> Sample;
    double DataMin, DataMax;
    TAutoStretchRange Expected;
};

// Median 100, deviations 0, 5, 5, 10, 10: MAD 5.
const double Sigma5 = 1.4826 * 5;

TEST(AutoStretch, TheRuleOnSmallSamples) {
    const TSampleCase cases[] = {
        {"odd count, nothing limited",
         {100, 110, 90, 105, 95},
         0,
         1000,
         {100 - 2.8 * Sigma5, 100 - 2.8 * Sigma5 + 2.8 * Sigma5 / 0.25}},
        {"the white point stops at the data maximum",
         {100, 110, 90, 105, 95},
         0,
         150,
         {100 - 2.8 * Sigma5, 150}},
        // 1...9: median 5, MAD 2; the black point would be -3.3 and stops at the minimum.
        {"the black point stops at the data minimum",
         {9, 1, 8, 2, 7, 3, 6, 4, 5},
         1,
         100,
         {1, 1 + (5 - 1) / 0.25}},
        // 1, 2, 3, 4, 10, 20: median 3.5 (the mean of the middle two), deviations 0.5, 0.5, 1.5,
        // 2.5, 6.5, 16.5: MAD 2.
        {"even count",
         {20, 1, 10, 3, 2, 4},
         -100,
         100,
         {3.5 - 2.8 * 1.4826 * 2, 3.5 - 2.8 * 1.4826 * 2 + 2.8 * 1.4826 * 2 / 0.25}},
        {"a constant sample has no noise: the data range", {7, 7, 7, 7}, 7, 7, {7, 7}},
        {"more than half one value: the data range", {0, 0, 0, 5, 9}, 0, 9, {0, 9}},
        {"one sample", {42}, 42, 42, {42, 42}},
        {"no sample", {}, 3, 80, {3, 80}},
        // The sky at the data minimum leaves nothing between black and the sky.
        {"median at the minimum", {0, 0, 0, 1, 2, 3, 4}, 0, 4, {0, 4}},
    };
    for (const TSampleCase& c : cases) {
        std::vector<float> sample = c.Sample;
        const TAutoStretchRange r = AutoStretchFromSample(sample, c.DataMin, c.DataMax);
        EXPECT_DOUBLE_EQ(r.Black, c.Expected.Black) << c.Name;
        EXPECT_DOUBLE_EQ(r.White, c.Expected.White) << c.Name;
    }
}

// The grid: every step-th pixel of every step-th row, half a step in, about 250000 at most.
TEST(AutoStretch, TheSampleIsAFixedGridOfFiniteValues) {
    const int steps[][3] = {{1, 1, 1},        {500, 500, 1}, {501, 500, 2}, {1000, 700, 2},
                            {6000, 4000, 10}, {0, 0, 1},     {100000, 1, 1}};
    for (const auto& [w, h, step] : steps)
        EXPECT_EQ(AutoStretchStep(w, h), step) << w << " x " << h;

    TRecordingSink sink;
    TFImage image(sink);
    ASSERT_EQ(image.AllocateGrey(1001, 701, 0, 0, 32), 0);
    for (int y = 0; y < 701; ++y)
        for (int x = 0; x < 1001; ++x)
            image.SetGrey32(x, y, static_cast<float>(y * 1001 + x));
    ASSERT_EQ(AutoStretchStep(1001, 701), 2);
    std::vector<float> sample = AutoStretchSample(image);
    ASSERT_EQ(sample.size(), 500u * 350u); // columns and rows 1, 3, ... 999 and 1, 3, ... 699
    EXPECT_EQ(sample.front(), 1001 + 1);
    EXPECT_EQ(sample.back(), 699 * 1001 + 999);
    EXPECT_EQ(AutoStretchSample(image), sample);

    // Blank pixels are left out: a frame with NaN in every other row samples like its other rows.
    TFImage blanks(sink);
    ASSERT_EQ(blanks.AllocateGrey(4, 4, 0, 0, 32), 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            blanks.SetGrey32(x, y, y % 2 ? NaN : static_cast<float>(10 * y + x));
    blanks.SetGrey32(3, 0, std::numeric_limits<float>::infinity());
    EXPECT_EQ(AutoStretchSample(blanks), (std::vector<float>{0, 1, 2, 20, 21, 22, 23}));
    const TAutoStretchRange r = AutoStretchRange(blanks, 0, 23);
    EXPECT_FALSE(std::isnan(r.Black) || std::isnan(r.White));
    EXPECT_LT(r.Black, r.White);

    // Colour and empty images have no sample.
    TFImage colour(sink), empty(sink);
    ASSERT_EQ(colour.AllocateRGB(4, 4, 0, 0, 24), 0);
    EXPECT_TRUE(AutoStretchSample(colour).empty());
    EXPECT_TRUE(AutoStretchSample(empty).empty());
}

} // namespace
} // namespace qv
