// The surface plot's height grid: its size for any selection, the samples it takes, and the
// heights and normals made from them.
#include "surface/ThreeDPlotHelper.h"

#include "measure/MeasureImages.h"

#include <array>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

TEST(SurfaceGrid, SizeKeepsSmallSelectionsAndScalesTheLongerSideTo128) {
    struct TCase {
        int Dx, Dy, Columns, Rows;
    } cases[] = {
        {50, 30, 50, 30},    {128, 100, 128, 100}, {128, 128, 128, 128}, {300, 150, 128, 64},
        {150, 300, 64, 128}, {200, 200, 128, 128}, {301, 77, 128, 33},   {129, 1, 128, 1},
        {256, 129, 128, 64}, // 64.5 rounds to the even 64
        {256, 131, 128, 66}, // 65.5 rounds to 66
        {300, 0, 128, 0},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(GridSizeFor(c.Dx, c.Dy), (TGridSize{c.Columns, c.Rows})) << c.Dx << "x" << c.Dy;
}

namespace {

double Ramp(int x, int y, int) {
    return x + 100 * y;
}

} // namespace

TEST(SurfaceGrid, SmallSelectionTakesEachPixelFromTheTopLeftCorner) {
    TRecordingSink sink;
    TFImage image(sink);
    MakeImage(image, 80, 60, 16, Ramp, "grid.fit");
    // Corners in any order; the far one beyond the image is limited to its last pixel.
    const TSurfaceGrid grid = SampleSelection(image, 79 + 20, 59, 29, 29);
    ASSERT_EQ(grid.Samples.Width(), 50);
    ASSERT_EQ(grid.Samples.Height(), 30);
    EXPECT_DOUBLE_EQ(grid.CellSize, 0.64);
    for (int i = 0; i < 30; ++i)
        for (int j = 0; j < 50; ++j) ASSERT_EQ(grid.Samples.GetValue(j, i), Ramp(29 + j, 29 + i, 0));
    EXPECT_EQ(grid.Maximum, Ramp(78, 58, 0));
}

TEST(SurfaceGrid, LargeSelectionIsResampledFromTheShiftedSteps) {
    TRecordingSink sink;
    TFImage image(sink);
    MakeImage(image, 320, 170, 32, Ramp, "grid.fit");
    const TSurfaceGrid grid = SampleSelection(image, 10, 5, 310, 155);
    ASSERT_EQ(grid.Samples.Width(), 128);
    ASSERT_EQ(grid.Samples.Height(), 64);
    EXPECT_DOUBLE_EQ(grid.CellSize, 0.25);
    // Steps of 300 / 128 and 150 / 64 pixels; columns start one step in, rows at the corner.
    for (int i = 0; i < 64; ++i)
        for (int j = 0; j < 128; ++j) {
            const int x = int(std::nearbyint(10 + (j + 1) * 2.34375));
            const int y = int(std::nearbyint(5 + i * 2.34375));
            ASSERT_EQ(grid.Samples.GetValue(j, i), Ramp(x, y, 0)) << j << "," << i;
        }
    EXPECT_EQ(grid.Samples.GetValue(127, 0), Ramp(310, 5, 0));
}

TEST(SurfaceGrid, ColourSampleIsTheMeanOfItsChannels) {
    TRecordingSink sink;
    for (const int bpp : {24, 48}) {
        TFImage image(sink);
        MakeImage(image, 8, 8, bpp, [](int x, int y, int c) { return x * 10 + y + c * c * 5; },
                  "c");
        const TSurfaceGrid grid = SampleSelection(image, 1, 2, 5, 6);
        ASSERT_EQ(grid.Samples.Width(), 4);
        // Red b, green b + 5, blue b + 20: a third of 3b + 25, in single precision.
        EXPECT_EQ(grid.Samples.GetValue(2, 1), float((3.0L * 33 + 25) / 3)) << bpp;
        EXPECT_EQ(grid.Samples.GetValue(0, 0), float((3.0L * 12 + 25) / 3)) << bpp;
    }
}

TEST(SurfaceGrid, SelectionWithoutWidthOrHeightHasNoSamples) {
    TRecordingSink sink;
    TFImage image(sink);
    MakeImage(image, 400, 40, 16, Ramp, "g");
    for (const auto& c : {std::array{5, 5, 5, 30}, {5, 5, 40, 5}, {0, 10, 399, 10}}) {
        const TSurfaceGrid grid = SampleSelection(image, c[0], c[1], c[2], c[3]);
        EXPECT_EQ(grid.Samples.Width() * grid.Samples.Height(), 0);
        EXPECT_FALSE(MakeHeightField(grid, 25));
    }
}

namespace {

TSurfaceGrid GridOf(int nx, int ny, const std::function<float(int, int)>& value) {
    TSurfaceGrid grid;
    TDataContainer samples(nx, ny);
    for (int row = 0; row < ny; ++row)
        for (int col = 0; col < nx; ++col) samples.SetValue(col, row, value(col, row));
    grid.Samples.Swap(samples);
    grid.CellSize = 32.0 / nx;
    return grid;
}

void ExpectNormal(const THeightField& f, int col, int row, double x, double y, double z) {
    const double length = std::sqrt(x * x + y * y + z * z);
    const float* n = f.NormalAt(col, row);
    EXPECT_NEAR(n[0], x / length, 1e-6) << col << "," << row;
    EXPECT_NEAR(n[1], y / length, 1e-6) << col << "," << row;
    EXPECT_NEAR(n[2], z / length, 1e-6) << col << "," << row;
}

} // namespace

TEST(SurfaceHeights, ScaleFromMinimumToTheHeightSetting) {
    // A tilted plane from 100 to 100 + 3 x 4 + 2 x 2 = 116.
    const THeightField f =
        *MakeHeightField(GridOf(5, 3, [](int c, int r) { return 100.0f + 3 * c + 2 * r; }), 32);
    EXPECT_EQ(f.Minimum, 100);
    EXPECT_EQ(f.Maximum, 116);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c) EXPECT_EQ(f.At(c, r), (3 * c + 2 * r) * 2.0f);
    // The plane's heights rise 6 per column and 4 per row: every normal, the copied last column
    // and row included, is that of the plane.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c) ExpectNormal(f, c, r, -6, 1, -4);
    // Grid point coordinates: 32 units wide, centred on column nx / 2.
    EXPECT_FLOAT_EQ(f.X(0), -16);
    EXPECT_FLOAT_EQ(f.X(4), 32.0f / 5 * 4 - 16);
    EXPECT_FLOAT_EQ(f.Z(0), -1.5f * 32 / 5);
}

TEST(SurfaceHeights, LastColumnAndRowCopyTheNormalsBeforeThem) {
    // A bowl: every normal differs, so a copy from the wrong place shows.
    const THeightField f =
        *MakeHeightField(GridOf(4, 4, [](int c, int r) { return float(c * c + 2 * r * r); }), 25);
    const float k = 25.0f / 27;
    ExpectNormal(f, 1, 2, -(3 * k), 1, -(10 * k));
    for (int r = 0; r < 3; ++r)
        for (int i = 0; i < 3; ++i) EXPECT_EQ(f.NormalAt(3, r)[i], f.NormalAt(2, r)[i]);
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 3; ++i) EXPECT_EQ(f.NormalAt(c, 3)[i], f.NormalAt(c, 2)[i]);
    ExpectNormal(f, 3, 3, -(5 * k), 1, -(10 * k));
}

TEST(SurfaceHeights, FlatOrOneLineGridsHaveNoHeightsAndNaNLiesOnTheFloor) {
    EXPECT_FALSE(MakeHeightField(GridOf(6, 4, [](int, int) { return 7.0f; }), 25));
    EXPECT_FALSE(MakeHeightField(GridOf(1, 9, [](int, int r) { return float(r); }), 25));
    EXPECT_FALSE(MakeHeightField(GridOf(9, 1, [](int c, int) { return float(c); }), 25));
    const THeightField f = *MakeHeightField(
        GridOf(3, 2, [](int c, int r) { return c == 1 && r == 1 ? NAN : float(c); }), 10);
    EXPECT_EQ(f.At(1, 1), 0);
    EXPECT_EQ(f.At(2, 0), 10);
}
