#include "core/fimage.h"
#include "view/Selection.h"
#include "view/ViewOrientation.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(ViewOrientation, OnlyFITSFramesTurnAndOnlyWithTheSetting) {
    TRecordingSink sink;
    TFImage fits(sink), png(sink), colourFromFits(sink);
    ASSERT_EQ(fits.AllocateGrey(4, 3, 0, 0, 16), 0);
    fits.IsGrey = true;
    fits.Header = {"SIMPLE  =                    T"};
    ASSERT_EQ(png.AllocateGrey(4, 3, 0, 0, 16), 0);
    png.IsGrey = true;
    ASSERT_EQ(colourFromFits.AllocateRGB(4, 3, 0, 0, 24), 0);
    colourFromFits.Header = fits.Header;

    EXPECT_TRUE(ShowsRowOneAtBottom(fits, true));
    EXPECT_FALSE(ShowsRowOneAtBottom(fits, false));
    EXPECT_FALSE(ShowsRowOneAtBottom(png, true));
    EXPECT_FALSE(ShowsRowOneAtBottom(colourFromFits, true));

    // Rows 0..2 of a 3-row image; rows outside stay outside.
    const int rows[][3] = {{0, 2, 0}, {2, 0, 2}, {1, 1, 1}, {-1, 3, -1}, {3, -1, 3}};
    for (const auto& [view, turned, kept] : rows) {
        EXPECT_EQ(ViewRowToImageRow(view, 3, true), turned) << view;
        EXPECT_EQ(ViewRowToImageRow(view, 3, false), kept) << view;
    }
}

TEST(ViewOrientation, SelectionsTurnIntoImageRows) {
    // A 10 x 8 image. A rectangle over view rows 1..3 (edges 1 and 4) holds image rows 4..6.
    TSelection rect;
    rect.SelectionTool = stRectangle;
    rect.Start = {2, 1};
    rect.End = {5, 4};
    rect.ImageStart = {2, 1};
    rect.ImageEnd = {5, 4};
    rect.HasSelection = true;
    const TSelection r = SelectionInImage(rect, 8, true);
    EXPECT_EQ(r.Start, (TSelPoint{2, 4}));
    EXPECT_EQ(r.End, (TSelPoint{5, 7}));
    EXPECT_EQ(r.ImageStart, (TSelPoint{2, 6}));
    EXPECT_EQ(r.ImageEnd, (TSelPoint{5, 3}));
    EXPECT_TRUE(r.HasSelection);
    // The whole image stays the whole image.
    rect.Start = {0, 0};
    rect.End = {10, 8};
    EXPECT_EQ(SelectionInImage(rect, 8, true).Start, (TSelPoint{0, 0}));
    EXPECT_EQ(SelectionInImage(rect, 8, true).End, (TSelPoint{10, 8}));

    // A horizontal line on view row 0 plots image row 7; an end on the far edge stays inside.
    TSelection line;
    line.SelectionTool = stHorzLine;
    line.Start = {3, 0};
    line.End = {6, 8};
    line.ImageStart = {3, 0};
    line.ImageEnd = {6, 0};
    line.HasSelection = true;
    const TSelection l = SelectionInImage(line, 8, true);
    EXPECT_EQ(l.Start, (TSelPoint{3, 7}));
    EXPECT_EQ(l.End, (TSelPoint{6, 0}));
    EXPECT_EQ(l.ImageEnd, (TSelPoint{6, 7}));

    // Without the turn, or without a selection, nothing changes.
    EXPECT_EQ(SelectionInImage(line, 8, false).ImageEnd, line.ImageEnd);
    TSelection none;
    ClearSelection(none);
    EXPECT_EQ(SelectionInImage(none, 8, true).Start, TSelPoint{});
}

TEST(ViewOrientation, TheDragTextCountsRowsFromTheBottomWhenTurned) {
    TBoxGeometry g;
    g.Zoom = 4;
    g.BoxWidth = 160;
    g.BoxHeight = 120;
    g.ImageWidth = 40;
    g.ImageHeight = 30;
    g.FlipRows = true;
    // View rows 2 and 5 are image rows 27 and 24.
    EXPECT_EQ(DragStatusText({10, 10}, {41, 22}, g), "Selection: [2, 27] - [10, 24] W: 8 H:3");
}

} // namespace
} // namespace qv
