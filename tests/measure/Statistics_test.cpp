// The statistics routines against values computed here the plain way, on small images and on
// images big enough to be split between threads.
#include "measure/Statistics.h"

#include "core/errors.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using namespace qv;

namespace {

using TSample = std::function<double(int x, int y, int channel)>;

// A grey image (16 or 32 bits) or a colour image (24 or 48 bits) whose samples are sample(x, y, c).
void Fill(TFImage& image, int width, int height, int bpp, const TSample& sample) {
    // The depth picks both the allocation and the setter used below, and only one of the four
    // setters runs for a pixel.
    const bool grey = bpp == 16 || bpp == 32;
    // ASSERT works only in a function returning void, so the image comes back through the
    // parameter.
    ASSERT_EQ(grey ? image.AllocateGrey(width, height, 72, 72, bpp)
                   : image.AllocateRGB(width, height, 72, 72, bpp),
              0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            auto v = [&](int c) { return sample(x, y, c); };
            // The cast drops the fraction; samples for integer images should be whole numbers
            // within the depth's range.
            if (bpp == 16) image.SetGrey16(x, y, static_cast<std::int64_t>(v(0)));
            if (bpp == 32) image.SetGrey32(x, y, static_cast<float>(v(0)));
            // Packs red, green and blue into one number: 1, 2, 3 becomes 0x010203. A sample above
            // 255 would spill into the neighbouring channel.
            if (bpp == 24)
                image.SetPixel24(x, y,
                                 static_cast<std::uint32_t>(v(0)) << 16 |
                                     static_cast<std::uint32_t>(v(1)) << 8 |
                                     static_cast<std::uint32_t>(v(2)));
            if (bpp == 48)
                image.SetPixel48(x, y,
                                 {static_cast<std::uint16_t>(v(0)), static_cast<std::uint16_t>(v(1)),
                                  static_cast<std::uint16_t>(v(2))});
        }
}

// Mean and population deviation of one channel over an area, two passes in long double.
struct TExpected {
    // The start values lie outside the range of the tests' samples, so the first sample replaces
    // both.
    double Min = 1e300, Max = -1e300, Mean = 0, Sum = 0, SumSquares = 0, StdDev = 0;
    int Count = 0;
};

// The area's edges are inclusive and it must hold at least one pixel, since the mean divides by
// the count. Samples are asked for again in the second pass, so the function must give the same
// value for the same position.
TExpected Expected(const TSample& sample, const TArea& a, int channel) {
    TExpected e;
    long double sum = 0;
    for (int y = a.Top; y <= a.Bottom; ++y)
        for (int x = a.Left; x <= a.Right; ++x) {
            const double v = sample(x, y, channel);
            sum += v;
            e.Min = std::min(e.Min, v);
            e.Max = std::max(e.Max, v);
            ++e.Count;
        }
    const long double mean = sum / e.Count;
    long double squares = 0;
    for (int y = a.Top; y <= a.Bottom; ++y)
        for (int x = a.Left; x <= a.Right; ++x)
            squares += (sample(x, y, channel) - mean) * (sample(x, y, channel) - mean);
    e.Sum = static_cast<double>(sum);
    e.Mean = static_cast<double>(mean);
    // The sum of squared distances from the mean, not of the squared samples: 1 and 3 give 2, not
    // 10.
    e.SumSquares = static_cast<double>(squares);
    e.StdDev = static_cast<double>(std::sqrt(squares / e.Count));
    return e;
}

// Scrambled but reproducible levels below top.
TSample Scrambled(int top) {
    return [top](int x, int y, int c) {
        // Unsigned arithmetic wraps by definition, so the same position gives the same level in
        // Fill and in Expected. Mixing in the channel keeps the three channels different.
        const unsigned h = (static_cast<unsigned>(x) * 2654435761u) ^
                           (static_cast<unsigned>(y) * 40503u) ^ (static_cast<unsigned>(c) * 977u);
        // The result runs from 0 to top inclusive. For top 255 at (1, 0), channel 0: 2654435761 >>
        // 7 is 20737779, and that modulo 256 is 243.
        return static_cast<double>((h >> 7) % static_cast<unsigned>(top + 1));
    };
}

// The tolerance is relative for values above 1 and absolute below, so an expected value near 0
// does not demand an exact match. For 250 it is 2.5e-7.
void ExpectClose(double actual, double expected, const char* what) {
    EXPECT_NEAR(actual, expected, 1e-9 * std::max(1.0, std::fabs(expected))) << what;
}

TEST(Statistics, TwoGreySamplesGiveThePopulationDeviation) {
    for (int bpp : {16, 32}) {
        TRecordingSink sink;
        TFImage image(sink);
        Fill(image, 2, 1, bpp, [](int x, int, int) { return x == 0 ? 1 : 3; });
        const TGreyStatistics s = AreaStatistics(WholeImage(image), image, sink);
        // Exact comparisons hold here because these small whole numbers have exact binary forms.
        EXPECT_EQ(s.Minimum, 1);
        EXPECT_EQ(s.Maximum, 3);
        EXPECT_EQ(s.Mean, 2);
        EXPECT_EQ(s.Sum, 4);
        EXPECT_EQ(s.StdDev, 1);
        EXPECT_EQ(s.Count, 2);
        EXPECT_TRUE(sink.Messages().empty());
    }
}

TEST(Statistics, BlankSamplesOfAFloatImageAreCountedApartAndLeftOut) {
    const double nan = std::nan("");
    TRecordingSink sink;
    TFImage image(sink);
    // 1, 3 and 5 among three blanks.
    Fill(image, 3, 2, 32, [&](int x, int y, int) {
        // Row by row: 1, blank, 3 above blank, blank, 5.
        const double v[] = {1, nan, 3, nan, nan, 5};
        return v[y * 3 + x];
    });
    const TGreyStatistics s = AreaStatistics(WholeImage(image), image, sink);
    EXPECT_EQ(s.Count, 3);
    EXPECT_EQ(s.Blanks, 3);
    EXPECT_EQ(s.Minimum, 1);
    EXPECT_EQ(s.Maximum, 5);
    EXPECT_EQ(s.Mean, 3);
    // Squared distances 4, 0 and 4 over the three numbers; dividing by all six samples would give
    // a smaller result.
    EXPECT_EQ(s.StdDev, std::sqrt(8.0 / 3));
    // 9 / 3: MeanLevel leaves blanks out of the divisor as well.
    EXPECT_EQ(MeanLevel(image, sink), 3);

    const TAreaGreyHistogram h = AreaHistogram(WholeImage(image), image, sink);
    double counted = 0;
    for (double c : h.Counts)
        counted += c;
    EXPECT_EQ(counted, 3);
    // The scale is 255 / 5 = 51, so the numbers land in bins 51, 153 and 255, and bin 0 could only
    // be filled by blanks.
    EXPECT_EQ(h.Counts[0], 0); // blanks are in no bin, not in bin 0
    EXPECT_EQ(h.Maximum, 5);

    // Nothing but blanks: no value, nothing counted.
    const TGreyStatistics none = AreaStatistics({1, 0, 1, 1}, image, sink);
    // The area is the middle column, both of whose samples are blank.
    EXPECT_EQ(none.Count, 0);
    EXPECT_EQ(none.Blanks, 2);
    // With nothing to divide by, the mean is 0 and not NaN.
    EXPECT_EQ(none.Mean, 0);
    EXPECT_TRUE(sink.Messages().empty());
}

TEST(Statistics, GreyAreasMatchThePlainComputation) {
    const struct {
        int bpp;
        TSample sample;
    } images[] = {
        {16, Scrambled(65535)},
        {16, Scrambled(4095)},
        {32, [](int x, int y, int) { return std::sin(x * 0.37 + y * 0.11) * 1000.0 - 250.0; }},
    };
    // The whole image, a part inside it, and one reaching past the right and bottom edges.
    const TArea areas[] = {{0, 0, 299, 199}, {17, 5, 133, 171}, {250, 150, 400, 300}};
    for (const auto& image : images) {
        TRecordingSink sink;
        TFImage picture(sink);
        Fill(picture, 300, 200, image.bpp, image.sample);
        for (const TArea& area : areas) {
            // The routines get the area as given and must clip it themselves; the plain
            // computation gets it clipped. The last area becomes columns 250 to 299 and rows 150
            // to 199, 2500 pixels.
            const TArea inside{area.Left, area.Top, std::min(area.Right, 299),
                               std::min(area.Bottom, 199)};
            // The float samples as stored, single precision.
            const TSample stored = [&](int x, int y, int c) {
                // Without the round trip through float the exact comparisons of minimum and
                // maximum would fail, because the image holds the rounded samples.
                return image.bpp == 32 ? static_cast<double>(static_cast<float>(image.sample(x, y, c)))
                                       : image.sample(x, y, c);
            };
            const TExpected e = Expected(stored, inside, 0);
            const TGreyStatistics s = AreaStatistics(area, picture, sink);
            EXPECT_EQ(s.Count, e.Count);
            EXPECT_EQ(s.Minimum, e.Min);
            EXPECT_EQ(s.Maximum, e.Max);
            // Sums depend on the order and precision of adding, so they are compared with a
            // tolerance; the extremes are picked, not computed, and must match exactly.
            ExpectClose(s.Mean, e.Mean, "mean");
            ExpectClose(s.Sum, e.Sum, "sum");
            ExpectClose(s.StdDev, e.StdDev, "deviation");
            // The separate extremes routine must agree with the full statistics, clipping
            // included.
            const TGreyExtremes x = AreaMinMax(area, picture, sink);
            EXPECT_EQ(x.Minimum, e.Min);
            EXPECT_EQ(x.Maximum, e.Max);
        }
        EXPECT_TRUE(sink.Messages().empty());
    }
}

TEST(Statistics, ColourChannelsAreSeparate) {
    for (int bpp : {24, 48}) {
        // The top level matches the depth, so no sample is cut or spills over when Fill packs it.
        const TSample sample = Scrambled(bpp == 24 ? 255 : 65535);
        TRecordingSink sink;
        TFImage image(sink);
        Fill(image, 240, 180, bpp, sample);
        const TArea area{3, 4, 200, 170};
        const TColourStatistics s = AreaColourStatistics(area, image, sink);
        // Both edges count: 200 - 3 + 1 = 198 columns and 170 - 4 + 1 = 167 rows.
        EXPECT_EQ(s.Count, 198 * 167);
        for (int c = 0; c < 3; ++c) {
            const TExpected e = Expected(sample, area, c);
            EXPECT_EQ(s.Minimum[c], e.Min);
            EXPECT_EQ(s.Maximum[c], e.Max);
            ExpectClose(s.Mean[c], e.Mean, "mean");
            ExpectClose(s.SumSquares[c], e.SumSquares, "squares");
            ExpectClose(s.StdDev[c], e.StdDev, "deviation");
        }
    }
}

TEST(Statistics, GreyHistogramSpansZeroToTheMaximum) {
    TRecordingSink sink;
    TFImage image(sink);
    const double samples[] = {1000, 2, 0, 500, 2};
    Fill(image, 5, 1, 16, [&](int x, int, int) { return samples[x]; });
    const TAreaGreyHistogram h = AreaHistogram(WholeImage(image), image, sink);
    // The range starts at 0 whatever the smallest sample is.
    EXPECT_EQ(h.Minimum, 0);
    EXPECT_EQ(h.Maximum, 1000);
    // 255 / 1000: the largest sample lands in the last bin.
    EXPECT_DOUBLE_EQ(h.Scale, 0.255);
    EXPECT_EQ(h.Counts[255], 1);
    EXPECT_EQ(h.Counts[1], 2);   // round(0.51)
    EXPECT_EQ(h.Counts[128], 1); // round(127.5), ties to even
    // A zero sample is counted when the image has a positive maximum; compare the image of zeros
    // in the next test.
    EXPECT_EQ(h.Counts[0], 1);
}

TEST(Statistics, GreyHistogramEdgeCases) {
    const struct {
        const char* name;
        int bpp;
        // Laid out as one row, so the number of samples is the image width.
        std::vector<double> samples;
        double scale;
        // In the second case the scale is 255 / 10, and 5 * 25.5 = 127.5 goes to the even 128.
        // Without a positive sample the scale stays 1; the 16-bit zeros then leave the bins empty,
        // while the negative floats are counted in bin 0.
        std::vector<std::pair<int, double>> bins; // every non-empty bin
    } cases[] = {
        {"zeros count nothing", 16, {0, 0, 0}, 1, {}},
        {"negative float samples count as 0", 32, {-5, 10, 5}, 25.5, {{0, 1}, {128, 1}, {255, 1}}},
        {"no positive sample: all in bin 0", 32, {-5, -1, -3}, 1, {{0, 3}}},
    };
    for (const auto& c : cases) {
        TRecordingSink sink;
        TFImage image(sink);
        Fill(image, static_cast<int>(c.samples.size()), 1, c.bpp,
             [&](int x, int, int) { return c.samples[static_cast<std::size_t>(x)]; });
        const TAreaGreyHistogram h = AreaHistogram(WholeImage(image), image, sink);
        EXPECT_DOUBLE_EQ(h.Scale, c.scale) << c.name;
        std::array<double, 256> expected{};
        for (const auto& [bin, count] : c.bins) expected[static_cast<std::size_t>(bin)] = count;
        // Compares the whole array, so a count in a bin the case does not list fails too.
        EXPECT_EQ(h.Counts, expected) << c.name;
        EXPECT_TRUE(sink.Messages().empty()) << c.name;
    }
}

TEST(Statistics, ColourHistogramBinsByEightBitLevel) {
    TRecordingSink sink;
    TFImage image(sink);
    const double red[] = {65535, 128, 129};
    // Green is 257, 514, 771 and blue 514, 771, 1028, which are levels 1 to 3 and 2 to 4. Bins
    // shared by both channels show whether their counts are kept apart.
    Fill(image, 3, 1, 48, [&](int x, int, int c) { return c == 0 ? red[x] : 257.0 * (c + x); });
    const TAreaColourHistogram h = AreaColourHistogram(WholeImage(image), image, sink);
    EXPECT_DOUBLE_EQ(h.Scale, 1.0 / 257);
    // 65535 / 257 is exactly 255, the last bin.
    EXPECT_EQ(h.Counts[255][0], 1u);
    EXPECT_EQ(h.Counts[0][0], 1u); // 128 / 257 = 0.498
    EXPECT_EQ(h.Counts[1][0], 1u); // 129 / 257 = 0.502
    EXPECT_EQ(h.Counts[1][1], 1u);
    EXPECT_EQ(h.Counts[2][1], 1u);
    EXPECT_EQ(h.Counts[3][1], 1u);
    EXPECT_EQ(h.Counts[4][2], 1u);

    TFImage small(sink);
    // Channels start at 0, 10 and 20, and the position adds 0, 1, 1, 2 over the four pixels.
    Fill(small, 2, 2, 24, [](int x, int y, int c) { return 10 * c + x + y; });
    const TAreaColourHistogram h24 = AreaColourHistogram(WholeImage(small), small, sink);
    EXPECT_EQ(h24.Scale, 1);
    EXPECT_EQ(h24.Counts[21][2], 2u); // blue 20 + 1 at (1, 0) and (0, 1)
    EXPECT_EQ(h24.Counts[0][0], 1u);
}

TEST(Statistics, MeanLevelPerKind) {
    TRecordingSink sink;
    TFImage colour(sink);
    Fill(colour, 2, 1, 24, [](int x, int, int c) { return 10.0 * x + c; }); // 0 1 2 10 11 12
    // The samples add up to 36, divided by three channels and two pixels: 6.
    EXPECT_DOUBLE_EQ(MeanLevel(colour, sink), 36.0 / 3 / 2);
    TFImage grey(sink);
    Fill(grey, 3, 1, 32, [](int x, int, int) { return x * 1.5; });
    EXPECT_DOUBLE_EQ(MeanLevel(grey, sink), 1.5);
    TFImage palette(sink);
    ASSERT_EQ(palette.AllocatePalettised(true, 4, 4, 8, 0, 0, 0), 0);
    // A palettised image gives a fixed middle level; no pixel was set here.
    EXPECT_EQ(MeanLevel(palette, sink), 127);
    EXPECT_TRUE(sink.Messages().empty());

    TFImage empty(sink);
    // An image never allocated gives 1, not 0, and puts one message in the sink. The sink is
    // shared with the images above, hence the check just before that it is still empty.
    EXPECT_EQ(MeanLevel(empty, sink), 1);
    ASSERT_EQ(sink.Texts().size(), 1u);
    EXPECT_EQ(sink.Texts()[0], ErrorNumberText(3005));
}

TEST(Statistics, OtherKindsKeepTheStartValues) {
    TRecordingSink sink;
    TFImage colour(sink);
    Fill(colour, 2, 2, 24, [](int, int, int) { return 200; });
    const TGreyExtremes x = AreaMinMax(WholeImage(colour), colour, sink);
    // The start value is returned untouched: AreaMinMax looks at no colour pixel. A minimum above
    // the maximum thus means that nothing was examined.
    EXPECT_EQ(x.Minimum, 2e32);
    EXPECT_EQ(x.Maximum, 0);
    const TGreyStatistics s = AreaStatistics(WholeImage(colour), colour, sink);
    // Unlike AreaMinMax, this routine does visit the pixels, so the count is real although the
    // levels are not.
    EXPECT_EQ(s.Count, 4);
    EXPECT_EQ(s.Maximum, 0); // the grey accessor reads 0 from colour pixels
    EXPECT_TRUE(sink.Messages().empty());
}

} // namespace
