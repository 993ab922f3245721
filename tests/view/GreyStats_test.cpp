#include "core/fimage.h"
#include "view/GreyStats.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

namespace qv {
namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// A grey image of the given samples, row by row from the top.
void MakeGrey(TFImage& image, int bpp, int width, const std::vector<float>& samples) {
    const int height = static_cast<int>(samples.size()) / width;
    ASSERT_EQ(image.AllocateGrey(width, height, 0, 0, bpp), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float v = samples[y * width + x];
            if (bpp == 16)
                image.SetGrey16(x, y, std::lround(v));
            else
                image.SetGrey32(x, y, v);
        }
}

std::int64_t Total(const TGreyHistogram& h) {
    std::int64_t total = 0;
    for (const std::int64_t c : h.Counts)
        total += c;
    return total;
}

TEST(GreyStats, HistogramBinsByMaximum) {
    TRecordingSink sink;
    TFImage image(sink);
    // Maximum 510: scale 0.5; 1 -> 0.5 and 3 -> 1.5 round to the even 0 and 2.
    MakeGrey(image, 16, 3, {510, 1, 3, 100, 255, 0});
    TGreyHistogram h;
    ASSERT_EQ(GreyHistogram(image, 1, h), 0);
    EXPECT_EQ(h.Minimum, 0);
    EXPECT_EQ(h.Maximum, 510);
    EXPECT_EQ(h.Scale, 0.5);
    EXPECT_EQ(h.Counts[255], 10000);
    EXPECT_EQ(h.Counts[0], 20000); // 0 and 1
    EXPECT_EQ(h.Counts[2], 10000);
    EXPECT_EQ(h.Counts[50], 10000);
    EXPECT_EQ(h.Counts[128], 10000); // 127.5
    EXPECT_EQ(Total(h), 60000);

    // Every second row and column: (0,0) = 510 and (2,0) = 3 of the top row only.
    ASSERT_EQ(GreyHistogram(image, 2, h), 0);
    EXPECT_EQ(h.Counts[255], 10000);
    EXPECT_EQ(h.Counts[2], 10000);
    EXPECT_EQ(Total(h), 20000);
    EXPECT_TRUE(sink.Messages().empty());
}

TEST(GreyStats, HistogramOfGrey32CountsNegativesAsZero) {
    TRecordingSink sink;
    TFImage image(sink);
    MakeGrey(image, 32, 2, {-5, 10, 5, 2.5f});
    TGreyHistogram h;
    ASSERT_EQ(GreyHistogram(image, 1, h), 0);
    EXPECT_EQ(h.Minimum, -5);
    EXPECT_EQ(h.Maximum, 10);
    EXPECT_EQ(h.Counts[0], 10000);
    EXPECT_EQ(h.Counts[255], 10000);
    EXPECT_EQ(h.Counts[128], 10000); // 127.5
    EXPECT_EQ(h.Counts[64], 10000);  // 63.75
}

// A maximum of 0 with a negative minimum makes the scale infinite, and 0 times infinity is no
// bin at all: such samples are counted in bin 0. Blank (NaN) samples are no value and are left
// out.
TEST(GreyStats, HistogramWithoutPositiveSamplesCountsAllInBinZero) {
    TRecordingSink sink;
    TFImage image(sink);
    MakeGrey(image, 32, 2, {-3, -1, NaN, 0});
    TGreyHistogram h;
    ASSERT_EQ(GreyHistogram(image, 1, h), 0);
    EXPECT_EQ(h.Minimum, -3);
    EXPECT_EQ(h.Maximum, 0);
    EXPECT_EQ(h.Counts[0], 30000);
    EXPECT_EQ(Total(h), 30000);

    // All zero: nothing is counted and the scale stays 1.
    TFImage zeros(sink);
    MakeGrey(zeros, 16, 2, {0, 0, 0, 0});
    ASSERT_EQ(GreyHistogram(zeros, 1, h), 0);
    EXPECT_EQ(h.Scale, 1);
    EXPECT_EQ(Total(h), 0);
}

TEST(GreyStats, MinMaxIsExact) {
    struct TCase {
        int Bpp;
        std::vector<float> Samples;
        double Minimum, Maximum;
    };
    const TCase cases[] = {
        {16, {7, 65535, 300, 12}, 7, 65535},
        {16, {0, 0, 0, 0}, 0, 0},
        {32, {-2.5f, NaN, 1e30f, 0.125f}, -2.5, 1e30f},
        {32, {-4, -1, -2, -3}, -4, 0}, // the maximum starts at 0
        {32, {NaN, NaN, NaN, NaN}, 2e32, 0},
    };
    for (const TCase& c : cases) {
        TRecordingSink sink;
        TFImage image(sink);
        MakeGrey(image, c.Bpp, 2, c.Samples);
        TGreyRange range;
        ASSERT_EQ(GreyMinMax(image, range), 0);
        EXPECT_EQ(range.Minimum, c.Minimum);
        EXPECT_EQ(range.Maximum, c.Maximum);
    }
}

// Big enough to be scanned on both cores; the extremes lie in different halves.
TEST(GreyStats, MinMaxOfALargeImageFindsExtremesInEveryPart) {
    TRecordingSink sink;
    TFImage image(sink);
    const int width = 300, height = 200;
    std::vector<float> samples(width * height);
    std::mt19937 random(5);
    for (float& v : samples)
        v = static_cast<float>(1000 + random() % 4000);
    samples[width * 3 + 17] = 123;               // top half
    samples[width * (height - 2) + 250] = 65000; // bottom half
    MakeGrey(image, 16, width, samples);
    TGreyRange range;
    ASSERT_EQ(GreyMinMax(image, range), 0);
    EXPECT_EQ(range.Minimum, 123);
    EXPECT_EQ(range.Maximum, 65000);
}

TEST(GreyStats, SampledMinMaxLiesWithinTheExactRange) {
    TRecordingSink sink;
    TFImage image(sink);
    const int width = 64, height = 48;
    std::vector<float> samples(width * height);
    std::mt19937 random(9);
    for (float& v : samples)
        v = static_cast<float>(random() % 10000) / 7;
    MakeGrey(image, 32, width, samples);
    TGreyRange exact, sampled;
    ASSERT_EQ(GreyMinMax(image, exact), 0);
    ASSERT_EQ(GreySampleMinMax(image, 50, sampled), 0);
    EXPECT_GE(sampled.Minimum, exact.Minimum);
    EXPECT_LE(sampled.Maximum, exact.Maximum);
    EXPECT_LE(sampled.Minimum, sampled.Maximum);

    // Two values on a checkerboard: 5000 samples find both (a miss has odds of 2^-4999).
    TFImage board(sink);
    for (int i = 0; i < width * height; ++i)
        samples[i] = (i % width + i / width) % 2 ? 9000 : 7;
    MakeGrey(board, 16, width, samples);
    ASSERT_EQ(GreySampleMinMax(board, 5000, sampled), 0);
    EXPECT_EQ(sampled.Minimum, 7);
    EXPECT_EQ(sampled.Maximum, 9000);
}

TEST(GreyStats, NonGreyImagesKeepTheStartingValues) {
    TRecordingSink sink;
    TFImage image(sink);
    ASSERT_EQ(image.AllocateRGB(4, 4, 0, 0, 24), 0);
    TGreyRange range;
    ASSERT_EQ(GreyMinMax(image, range), 0);
    EXPECT_EQ(range.Minimum, 2e32);
    EXPECT_EQ(range.Maximum, 0);
    ASSERT_EQ(GreySampleMinMax(image, 100, range), 0);
    EXPECT_EQ(range.Minimum, 2e32);
    EXPECT_EQ(range.Maximum, 0);
}

// Grey data that has no pixels, and a step that would never advance, are faults with numbers.
TEST(GreyStats, FaultsShowTheirErrorNumbers) {
    TRecordingSink sink;
    TFImage empty(sink);
    empty.IsGrey = true;
    empty.BPP = 16;
    TGreyRange range;
    TGreyHistogram h;
    EXPECT_EQ(GreyMinMax(empty, range), -1);
    EXPECT_EQ(GreySampleMinMax(empty, 10, range), -1);
    EXPECT_EQ(GreyHistogram(empty, 1, h), -1); // its minimum and maximum fail first

    TFImage image(sink);
    MakeGrey(image, 16, 2, {1, 2});
    EXPECT_EQ(GreyHistogram(image, 0, h), -1);

    EXPECT_EQ(sink.Texts(),
              (std::vector<std::string>{ErrorNumberText(2004), ErrorNumberText(2005),
                                        ErrorNumberText(2004), ErrorNumberText(2002)}));
}

} // namespace
} // namespace qv
