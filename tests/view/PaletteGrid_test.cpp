// The palette window's grid: where swatches sit, what a press picks, and the entry written back.
#include "view/PaletteGrid.h"

#include "core/fimage.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Both axes step by 18 pixels, a swatch of 15 and a gap of 3, with right and bottom exclusive.
// Slot 16 opens the second row at 3 + 18 = 21; slot 255 is column 15, row 15, at 3 + 15 * 18 =
// 273.
TEST(PaletteGrid, SwatchesSitInSixteenColumnsOfEighteenPixels) {
    EXPECT_EQ(SwatchRect(0), (TGridRect{3, 3, 18, 18}));
    EXPECT_EQ(SwatchRect(15), (TGridRect{273, 3, 288, 18}));
    EXPECT_EQ(SwatchRect(16), (TGridRect{3, 21, 18, 36}));
    EXPECT_EQ(SwatchRect(255), (TGridRect{273, 273, 288, 288}));
}

// The expected slots follow whole steps of 18 counted from 0: (40, 100) gives column 40 / 18 = 2
// and row 100 / 18 = 5, so slot 5 * 16 + 2 = 82. The outline is that swatch grown by one pixel on
// each side.
TEST(PaletteGrid, PressPicksTheSlotOfItsColumnAndRow) {
    const struct {
        int X, Y;
        bool OnGrid, OnSlot;
        int Slot;
        TGridRect Outline;
    } presses[] = {
        {3, 3, true, true, 0, {2, 2, 19, 19}},
        {17, 17, true, true, 0, {2, 2, 19, 19}},
        {18, 20, true, true, 17, {20, 20, 37, 37}},   // the gap left of a swatch picks it
        {287, 287, true, true, 255, {272, 272, 289, 289}},
        {40, 100, true, true, 82, {38, 92, 55, 109}},
        {2, 50, false, false, 0, {}},                 // the frame round the grid
        {50, 2, false, false, 0, {}},
        {289, 50, false, false, 0, {}},
        {288, 50, true, false, 0, {}},                // past the last column: no slot
        {50, 288, true, false, 0, {}},                // past the last row
    };
    for (const auto& p : presses) {
        const TSwatchHit hit = SwatchAt(p.X, p.Y);
        EXPECT_EQ(hit.OnGrid, p.OnGrid) << p.X << ", " << p.Y;
        EXPECT_EQ(hit.OnSlot, p.OnSlot) << p.X << ", " << p.Y;
        // Slot and outline carry meaning only for a hit: x = 288 is still on the grid, but 288 /
        // 18 = 16 is no column.
        if (p.OnSlot) {
            EXPECT_EQ(hit.Slot, p.Slot) << p.X << ", " << p.Y;
            EXPECT_EQ(hit.Outline, p.Outline) << p.X << ", " << p.Y;
        }
    }
}

TEST(PaletteGrid, EntryIsWrittenOnlyWithinTheColoursUsed) {
    TSilentSink sink;
    TFImage image(sink);
    ASSERT_EQ(image.AllocatePalettised(true, 4, 4, 8, 0, 0, 0), 0);
    FreeImage_GetInfoHeader(image.Dib)->biClrUsed = 16;
    ASSERT_EQ(PaletteOf(image).size(), 16u);

    EXPECT_TRUE(SetPaletteEntry(image, 15, {10, 20, 30}));
    const RGBQUAD e = PaletteOf(image)[15];
    EXPECT_EQ((TBGR{e.rgbBlue, e.rgbGreen, e.rgbRed}), (TBGR{10, 20, 30}));
    EXPECT_EQ(e.rgbReserved, 0);
    EXPECT_EQ(PaletteOf(image)[14].rgbRed, 14); // its neighbours stay
    // With biClrUsed at 16, index 15 is the last that may be written. Entry 16 still exists in the
    // raw table, and reading it below shows that the refused call left it alone.
    EXPECT_FALSE(SetPaletteEntry(image, 16, {1, 1, 1}));
    EXPECT_FALSE(SetPaletteEntry(image, -1, {1, 1, 1}));
    EXPECT_EQ(image.GetPalette()[16].rgbRed, 16);

    TFImage grey(sink);
    ASSERT_EQ(grey.AllocateGrey(4, 4, 0, 0, 16), 0);
    EXPECT_TRUE(PaletteOf(grey).empty());
    EXPECT_FALSE(SetPaletteEntry(grey, 0, {1, 1, 1}));
}

TEST(PaletteGrid, TextsTellIndexAndColour) {
    EXPECT_EQ(IndexText(7), "Index: 7");
    // RGBQUAD lists blue first, so these values read as red 255, green 2, blue 3.
    EXPECT_EQ(ValueText(RGBQUAD{3, 2, 255, 0}), "Value: R: 255 G: 2 B: 3");
}

} // namespace
} // namespace qv
