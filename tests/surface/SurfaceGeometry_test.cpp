// The surface plot's quads for each chart type and colouring, its axes, view limits and the
// bitmap file of its picture.
#include "core/BitmapFile.h"
#include "surface/SurfaceGeometry.h"
#include "surface/SurfaceView.h"

#include "core/fimage.h"
#include "support/TempDir.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

// A 4 x 3 grid with its one peak at (2, 1) and its floor at (0, 0).
THeightField Peak() {
    // Samples run from 0 to 8 and the plot height is 20, so one sample unit is 2.5 high: a sample
    // of 3 becomes 7.5 and the peak of 8 becomes 20. The heights expected in the tests below rest
    // on this scale.
    TSurfaceGrid grid;
    TDataContainer samples(4, 3);
    const float v[3][4] = {{0, 2, 3, 2}, {1, 3, 8, 3}, {1, 2, 3, 2}};
    // The table is indexed row first, while SetValue takes the column first.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) samples.SetValue(c, r, v[r][c]);
    grid.Samples.Swap(samples);
    grid.CellSize = 8;
    // The result is dereferenced unchecked. That holds only while the samples differ and the grid
    // has at least two columns and two rows; flat or one-line grids give no height field.
    return *MakeHeightField(grid, 20);
}

struct TVec {
    float X, Y, Z;
};
// Vertices, normals and colours share one layout, three floats for each corner and four corners
// for each quad, so this reads any of them. Quad 1, corner 2 starts at float 12 + 6 = 18. The
// index is not checked against the array's size.
TVec Corner(const std::vector<float>& a, std::size_t quad, int corner) {
    const float* p = a.data() + 12 * quad + 3 * corner;
    return {p[0], p[1], p[2]};
}

} // namespace

TEST(SurfaceGeometry, SmoothSurfaceHasOneQuadPerCellWithCornersInDrawingOrder) {
    const THeightField f = Peak();
    const TPlotGeometry g = BuildPlotGeometry(f, {}, BuildPalette(TSurfaceRamp::GreenToRed));
    // Quads fill the spaces between grid points, so 4 x 3 points give 3 x 2 = 6 cells, stored row
    // by row.
    ASSERT_EQ(g.Surface.Quads(), 6u);
    ASSERT_EQ(g.Grid.Vertices, g.Surface.Vertices);
    // Cell (1, 0), the second: corners (2, 1), (2, 0), (1, 0), (1, 1).
    const int order[4][2] = {{2, 1}, {2, 0}, {1, 0}, {1, 1}};
    for (int k = 0; k < 4; ++k) {
        const auto [col, row] = order[k];
        const TVec v = Corner(g.Surface.Vertices, 1, k);
        // Four columns of 8 are 32 wide and three rows of 8 are 24 deep; half of each is
        // subtracted. Column 2 therefore lies at x = 0, and row 1 at z = -4.
        EXPECT_FLOAT_EQ(v.X, col * 8 - 16.0f);
        EXPECT_FLOAT_EQ(v.Z, row * 8 - 12.0f);
        EXPECT_EQ(v.Y, f.At(col, row));
        const TVec n = Corner(g.Surface.Normals, 1, k);
        EXPECT_EQ(n.X, f.NormalAt(col, row)[0]);
        EXPECT_EQ(n.Z, f.NormalAt(col, row)[2]);
        const TVec c = Corner(g.Surface.Colours, 1, k);
        // With default settings each corner takes the single polygon colour, although a palette is
        // passed in.
        EXPECT_EQ(c.X, 0.2f);
        EXPECT_EQ(c.Y, 0.8f);
        EXPECT_EQ(c.Z, 1.0f);
    }
    EXPECT_EQ(Corner(g.Surface.Vertices, 1, 0).Y, 20); // the peak
}

TEST(SurfaceGeometry, SteppedCellsAreFlatAndTowersStandOnTheFloor) {
    const THeightField f = Peak();
    TSurfaceSettings s;
    for (const TChartType type : {TChartType::Stepped, TChartType::Tower}) {
        s.ChartType = type;
        const TPlotGeometry g = BuildPlotGeometry(f, s, BuildPalette(TSurfaceRamp::GreenToRed));
        const bool tower = type == TChartType::Tower;
        // A tower cell has its top and four walls, so 6 cells give 30 quads. The grid lines follow
        // only the tops and stay at 6 quads.
        ASSERT_EQ(g.Surface.Quads(), tower ? 30u : 6u);
        ASSERT_EQ(g.Grid.Quads(), 6u);
        std::size_t quad = 0;
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 3; ++col) {
                // The whole cell takes the height of its first corner in drawing order, the one at
                // the higher column and row. Cell (0, 0) is thus 7.5 high, from point (1, 1).
                const float top = f.At(col + 1, row + 1);
                for (int k = 0; k < 4; ++k) {
                    EXPECT_EQ(Corner(g.Surface.Vertices, quad, k).Y, top);
                    // Here quad is at a top. For towers that is a multiple of 5, so dividing by 5
                    // gives the cell's place in the grid: quad 10 belongs to cell 2.
                    EXPECT_EQ(Corner(g.Grid.Vertices, quad / (tower ? 5 : 1), k).Y, top);
                }
                // Steps from the top to the first wall. The wall loop advances quad as well,
                // leaving it at the next cell's top.
                ++quad;
                if (!tower) continue;
                // Two walls across x, two across z, each from the floor to the top.
                for (int w = 0; w < 4; ++w, ++quad) {
                    // The limits start outside the range of heights, so the first corner replaces
                    // both. The two sums count the corners that share x or z with corner 0.
                    float low = 1e9f, high = -1e9f, xs = 0, zs = 0;
                    for (int k = 0; k < 4; ++k) {
                        const TVec v = Corner(g.Surface.Vertices, quad, k);
                        low = std::min(low, v.Y), high = std::max(high, v.Y);
                        xs += v.X == Corner(g.Surface.Vertices, quad, 0).X;
                        zs += v.Z == Corner(g.Surface.Vertices, quad, 0).Z;
                        const TVec n = Corner(g.Surface.Normals, quad, k);
                        // Both walls of a pair have the same normal: -1 along x for the first two,
                        // 1 along z for the last two.
                        EXPECT_EQ(w < 2 ? n.X : n.Z, w < 2 ? -1 : 1);
                    }
                    EXPECT_EQ(low, 0);
                    EXPECT_EQ(high, top);
                    EXPECT_EQ(w < 2 ? xs : zs, 4) << "a wall lies in one plane";
                }
            }
    }
}

TEST(SurfaceGeometry, ColouringByVertexAndByPalette) {
    const THeightField f = Peak();
    TSurfaceSettings s;
    s.Colouring = TColouring::Vertex;
    // Vertex colours come from the settings, one for each corner in drawing order, so an empty
    // palette will do.
    TPlotGeometry g = BuildPlotGeometry(f, s, {});
    for (int k = 0; k < 4; ++k) {
        const TVec c = Corner(g.Surface.Colours, 4, k);
        EXPECT_EQ(c.X, s.VertexColours[k].Red);
        EXPECT_EQ(c.Y, s.VertexColours[k].Green);
    }
    // Fire: the highest point white, the lowest red.
    s.Colouring = TColouring::Palette;
    s.Ramp = TSurfaceRamp::Fire;
    g = BuildPlotGeometry(f, s, BuildPalette(s.Ramp));
    // Corner 0 of the second cell is the peak: 20 of 20 gives entry 255.
    const TVec peak = Corner(g.Surface.Colours, 1, 0);
    EXPECT_EQ(peak.X, 1);
    EXPECT_EQ(peak.Y, 1);
    EXPECT_EQ(peak.Z, 1);
    // Corner 2 is the cell's own column and row, here (0, 0) with height 0, which gives entry 0.
    const TVec floor = Corner(g.Surface.Colours, 0, 2);
    EXPECT_EQ(floor.X, 1);
    EXPECT_EQ(floor.Y, 0);
    EXPECT_EQ(floor.Z, 0);
    // Stepped: the whole cell takes the colour of its first corner's height (7.5 of 20: entry
    // 96, whose green is 144).
    s.ChartType = TChartType::Stepped;
    g = BuildPlotGeometry(f, s, BuildPalette(s.Ramp));
    // 7.5 / 20 x 255 = 95.6 rounds to entry 96, halfway between green 96 at entry 64 and 192 at
    // entry 128.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(Corner(g.Surface.Colours, 0, k).Y, 144 / 255.0f);
}

TEST(SurfaceGeometry, PaletteIndexRoundsHeightOverPlotHeight) {
    EXPECT_EQ(PaletteIndex(0, 25), 0);
    EXPECT_EQ(PaletteIndex(25, 25), 255);
    EXPECT_EQ(PaletteIndex(12.5f, 25), 128); // 127.5 rounds to the even 128
    EXPECT_EQ(PaletteIndex(0.05f, 10), 1);   // 1.275
}

TEST(SurfaceAxes, WallsStandBehindAndLabelsOnTheEdgeNearestTheViewer) {
    const THeightField f = Peak(); // hx 16, hz 12, s 8
    // Grid points span x from -16 to 8 and z from -12 to 4, so each expected value is one of these
    // edges. The yaws test both sides of the changes at 180 and 270; 90 already belongs to the
    // second quarter, and 360 counts with the last one, not with 0.
    struct TCase {
        double Yaw;
        float BackZ, SideX, LabelX, LabelZ;
    } cases[] = {
        {0, -12, 8, 8, 4},       {45, -12, 8, 8, 4},     {90, 4, 8, -16, 4},
        {179.5, 4, 8, -16, 4},   {180, 4, -16, -16, -12}, {269, 4, -16, -16, -12},
        {270, -12, -16, 8, -12}, {360, -12, -16, 8, -12},
    };
    for (const TCase& c : cases) {
        const TAxesGeometry a = BuildAxes(f, c.Yaw);
        // Floor outline, back wall, side wall (4 lines each), three level lines on each wall.
        ASSERT_EQ(a.Lines.size(), 18u * 6);
        const auto line = [&](int k) { return a.Lines.data() + 6 * k; };
        EXPECT_EQ(line(4)[2], c.BackZ) << c.Yaw;
        EXPECT_EQ(line(8)[0], c.SideX) << c.Yaw;
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(a.Labels[k].X, c.LabelX) << c.Yaw;
            EXPECT_EQ(a.Labels[k].Z, c.LabelZ) << c.Yaw;
            EXPECT_EQ(a.Labels[k].Y, 5.0f * k);
        }
    }
    const TAxesGeometry a = BuildAxes(f, 45);
    // Labels show sample values, 0 to 8 in quarters, though they stand at heights 0 to 20.
    const char* texts[] = {"0.00", "2.00", "4.00", "6.00", "8.00"};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(a.Labels[k].Text, texts[k]);
    // The level lines at a quarter, half and three quarters of the height.
    EXPECT_EQ(a.Lines[6 * 12 + 1], 5);
    EXPECT_EQ(a.Lines[6 * 16 + 1], 15);
}

TEST(SurfaceView, TurningKeepsYawRoundAndPitchAndDistanceWithinLimits) {
    TSurfaceView v;
    for (int k = 0; k < 100; ++k) v.Turn(30, 5); // 1500 degrees round, pitch pushed past 90
    // A unit of movement turns half a degree: 100 x 30 x 0.5 = 1500, and 1545 less four full turns
    // is 105.
    EXPECT_DOUBLE_EQ(v.Yaw, 45 + 1500 - 4 * 360);
    EXPECT_EQ(v.Pitch, 90);
    for (int k = 0; k < 100; ++k) v.Turn(-30, -5);
    EXPECT_DOUBLE_EQ(v.Yaw, 45);
    EXPECT_EQ(v.Pitch, -90);
    v.Turn(2000, 0); // one jump of 1000 degrees
    // 1045 needs two full turns taken off to reach 325, so a single subtraction of 360 would not
    // do.
    EXPECT_DOUBLE_EQ(v.Yaw, 45 + 1000 - 720);
    v.MoveNearer(-30);
    EXPECT_EQ(v.Distance, -90);
    v.MoveNearer(-30);
    EXPECT_EQ(v.Distance, -100);
    v.MoveNearer(300);
    EXPECT_EQ(v.Distance, 0);
    EXPECT_EQ(SpecularExponent(50), 50);
    EXPECT_EQ(SpecularExponent(100), 0);
}

TEST(SurfaceBitmap, FileHoldsBottomUpPaddedRowsThatAReaderDecodes) {
    // 3 x 2 pixels: rows of 9 bytes padded to 12.
    const std::uint8_t rows[2][12] = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 0xEE, 0xEE, 0xEE},
                                      {10, 11, 12, 13, 14, 15, 16, 17, 18, 0xEE, 0xEE, 0xEE}};
    // The input starts with the top row, and 12 is the distance in bytes between rows. Its 0xEE
    // padding must not reach the file.
    const std::vector<std::uint8_t> bytes = BitmapFileBytes(3, 2, 12, &rows[0][0]);
    ASSERT_EQ(bytes.size(), 54u + 24);
    EXPECT_EQ(bytes[0], 'B');
    // Byte 28 is the low byte of the BMP header's bits per pixel.
    EXPECT_EQ(bytes[28], 24);
    // The bottom row first, its padding zero.
    EXPECT_EQ(bytes[54], 10);
    EXPECT_EQ(bytes[54 + 9], 0);
    EXPECT_EQ(bytes[54 + 12], 1);

    TTempDir dir;
    std::string failure;
    const std::string name = dir.File("plot.bmp");
    ASSERT_TRUE(SaveBitmapFile(name, bytes, failure)) << failure;
    TRecordingSink sink;
    TFImage image(sink);
    ASSERT_GE(image.LoadFromFile(name), 0);
    EXPECT_EQ(image.Width, 3);
    EXPECT_EQ(image.BPP, 24);
    // Rows count from the top again after loading, so (1, 0) is the second pixel of the first
    // input row.
    EXPECT_EQ(image.GetPixel24(1, 0), (TBGR{4, 5, 6}));
    EXPECT_EQ(image.GetPixel24(2, 1), (TBGR{16, 17, 18}));

    // A failed save says why and leaves the old file whole.
    const std::string missing = dir.File("none/plot.bmp");
    // The folder is not created on demand, so the save returns false and puts the reason in
    // failure.
    EXPECT_FALSE(SaveBitmapFile(missing, bytes, failure));
    EXPECT_NE(failure.find("cannot be saved"), std::string::npos) << failure;
}
