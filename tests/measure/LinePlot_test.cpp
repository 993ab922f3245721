// The line plot's samples: the pixel walk of a free line, and the rows, columns and free lines
// of grey and colour images with their end points.
#include "measure/LinePlot.h"

#include "MeasureImages.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

// An ideal half slope from (0, 0) to (4, 2) passes y = 0.5 at x = 1 and y = 1.5 at x = 3. The
// expected points take the further row for both ties, 1 and 2, so the first step is diagonal.
TEST(WalkLine, FirstStepOfAHalfSlopeIsAlreadyDiagonal) {
    const std::vector<TLinePoint> expected = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}};
    EXPECT_EQ(WalkLine({0, 0}, {4, 2}), expected);
    // A line whose ends coincide is a single point, neither an empty walk nor the same point
    // twice.
    EXPECT_EQ(WalkLine({7, 3}, {7, 3}), (std::vector<TLinePoint>{{7, 3}}));
    // On a steep line y leads with one point per row. Here x would be 5, 4.67, 4.33 and 4, and the
    // nearest columns are 5, 5, 4 and 4.
    const std::vector<TLinePoint> steep = {{5, 5}, {5, 4}, {4, 3}, {4, 2}};
    EXPECT_EQ(WalkLine({5, 5}, {4, 2}), steep);
}

TEST(WalkLine, EveryWalkRunsPixelByPixelFromOneEndToTheOther) {
    // The pairs mix flat, upright, exactly diagonal, shallow and steep lines, several of them
    // running towards smaller coordinates, so both choices of leading axis and both signs of step
    // are walked.
    const TLinePoint ends[][2] = {{{0, 0}, {9, 0}},  {{3, 8}, {3, 1}},  {{0, 0}, {6, 6}},
                                  {{10, 2}, {1, 5}}, {{2, 1}, {4, 13}}, {{20, 20}, {0, 13}},
                                  {{0, 7}, {7, 0}},  {{1, 1}, {2, 2}}};
    for (const auto& e : ends) {
        const std::vector<TLinePoint> walk = WalkLine(e[0], e[1]);
        // The longer axis sets the number of steps: (10, 2) to (1, 5) spans 9 columns and 3 rows,
        // giving 10 points with both ends counted.
        const int length = std::max(std::abs(e[1].X - e[0].X), std::abs(e[1].Y - e[0].Y));
        // This has to stop the test on a wrong size, because front() and back() of an empty walk
        // are undefined.
        ASSERT_EQ(walk.size(), std::size_t(length) + 1);
        EXPECT_EQ(walk.front(), e[0]);
        EXPECT_EQ(walk.back(), e[1]) << e[0].X << "," << e[0].Y << " - " << e[1].X << "," << e[1].Y;
        for (std::size_t k = 1; k < walk.size(); ++k) {
            // With the size already fixed, steps of at most one pixel leave no slack: the longer
            // axis must advance at every step, so the walk has neither gaps nor repeated points.
            EXPECT_LE(std::abs(walk[k].X - walk[k - 1].X), 1);
            EXPECT_LE(std::abs(walk[k].Y - walk[k - 1].Y), 1);
        }
    }
}

TEST(LinePlot, GreyRowAndColumnTakeTheSecondCornerClampedIntoTheImage) {
    TRecordingSink sink;
    TFImage image(sink);
    MakeImage(
        image, 5, 4, 16, [](int x, int y, int) { return 100 * y + x; }, "/data/frame.fits");
    // A row uses only the y of the second corner, and 9 is clamped to 3 in an image 4 high. Both x
    // values are ignored and the full width is read, 100 * 3 + x.
    const TLinePlot row = LinePlotOf(image, TLineKind::Row, {3, 0}, {1, 9});
    EXPECT_FALSE(row.Colour);
    EXPECT_EQ(row.EndPoints, "0, 3 - 4, 3");
    EXPECT_EQ(row.Intensity, (std::vector<double>{300, 301, 302, 303, 304}));
    EXPECT_TRUE(row.Red.empty());

    // A column uses the x of the second corner, and -2 is clamped to 0.
    const TLinePlot column = LinePlotOf(image, TLineKind::Column, {0, 0}, {-2, 1});
    EXPECT_EQ(column.EndPoints, "0, 0 - 0, 3");
    EXPECT_EQ(column.Intensity, (std::vector<double>{0, 100, 200, 300}));

    TFImage floats(sink);
    MakeImage(
        floats, 3, 3, 32, [](int x, int y, int) { return 0.25 * (x + y) - 1; }, "f.fits");
    // The far end (7, 7) is clamped to (2, 2). The samples are quarters such as 0.25 * 2 - 1 =
    // -0.5, which a float holds exactly, so they can be compared for equality, negative ones
    // included.
    const TLinePlot free = LinePlotOf(floats, TLineKind::Free, {0, 0}, {7, 7});
    EXPECT_EQ(free.EndPoints, "0, 0 - 2, 2");
    EXPECT_EQ(free.Intensity, (std::vector<double>{-1, -0.5, 0}));
}

TEST(LinePlot, ColourIntensityIsTheRoundedPlainMeanOfTheChannels) {
    // Both depths expect the same figures, so samples are plotted as stored and not scaled to a
    // common range.
    for (int bpp : {24, 48}) {
        TRecordingSink sink;
        TFImage image(sink);
        // Pure red reads 85, not a luminance near 76; (1 + 2 + 2) / 3 rounds up to 2.
        MakeImage(
            image, 2, 1, bpp,
            [](int x, int, int c) {
                if (x == 0) return c == 0 ? 255.0 : 0.0;
                return c == 0 ? 1.0 : 2.0;
            },
            "c.tif");
        const TLinePlot plot = LinePlotOf(image, TLineKind::Free, {0, 0}, {1, 0});
        EXPECT_TRUE(plot.Colour);
        EXPECT_EQ(plot.Intensity, (std::vector<double>{85, 2})) << bpp;
        EXPECT_EQ(plot.Red, (std::vector<double>{255, 1}));
        EXPECT_EQ(plot.Green, (std::vector<double>{0, 2}));
        EXPECT_EQ(plot.Blue, (std::vector<double>{0, 2}));
    }
}
