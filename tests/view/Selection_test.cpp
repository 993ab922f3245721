/*
 * Checks the arithmetic behind selecting with the mouse, without a window. A drag is given in
 * paint box pixels; DragOutline and DragStatusText describe it while it runs, and FinishDrag turns
 * it into image pixels, from which SelectionOutline works back to box pixels. The geometry passed
 * along supplies zoom, box size and image size, so the same one has to serve a whole drag. The
 * last tests cover the moving ants' patterns and the part of the screen bitmap that the magnifier
 * enlarges.
 */
#include "view/Selection.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

// A 10 x 6 image at zoom 4: a 40 x 24 paint box.
TBoxGeometry Zoom4() {
    return {4, 40, 24, 10, 6};
}

// Plays a whole drag: the press puts both corners at the same box position, and FinishDrag
// replaces them with image pixels. The from and to points are therefore box pixels, while the
// returned corners are image pixels.
TSelection Dragged(int tool, TSelPoint from, TSelPoint to, const TBoxGeometry& g) {
    TSelection s;
    ClearSelection(s);
    s.SelectionTool = tool;
    s.Start = s.End = from;
    FinishDrag(s, to, g);
    return s;
}

} // namespace

TEST(Selection, GridSnapAndHalfPixel) {
    struct Case {
        int V;
        float Zoom;
        int Snapped;
    };
    // Snapping goes to the start of the enlarged image pixel: 41 / 4 is cut to 10, and 10 * 4 =
    // 40. The cut is toward zero, so -5 gives -4 and not -8. At 0.67, 10 / 0.67 is cut to 14, and
    // 14 * 0.67 = 9.38 gives 9.
    for (const Case c : {Case{41, 4, 40},
                         {43, 4, 40},
                         {3, 4, 0},
                         {-5, 4, -4},
                         {10, 0.67f, 9},
                         {7, 0.5f, 7},
                         {17, 3, 15},
                         {5, 1, 5}})
        EXPECT_EQ(SnapToPixel(c.V, c.Zoom), c.Snapped) << c.V << " at " << c.Zoom;
    // Half a pixel rounds to even: 0.5 gives 0, 1.5 gives 2, 2.5 gives 2.
    for (const auto& [zoom, half] :
         {std::pair{1.0f, 0}, {3.0f, 2}, {5.0f, 2}, {4.0f, 2}, {0.25f, 0}, {16.0f, 8}})
        EXPECT_EQ(HalfPixel(zoom), half) << zoom;
}

TEST(Selection, DragAtZoomFourSelectsImagePixelsAndReportsThem) {
    const TBoxGeometry g{4, 160, 120, 40, 30};
    // The box positions divide by 4 and are cut: 10 becomes 2, 41 becomes 10 and 22 becomes 5.
    // Width and height are the plain differences, 10 - 2 = 8 and 5 - 2 = 3, so the end pixel is
    // not counted.
    EXPECT_EQ(DragStatusText({10, 10}, {41, 22}, g), "Selection: [2, 2] - [10, 5] W: 8 H:3");
    const TSelection s = Dragged(stRectangle, {10, 10}, {41, 22}, g);
    EXPECT_TRUE(s.HasSelection);
    EXPECT_EQ(s.Start, (TSelPoint{2, 2}));
    EXPECT_EQ(s.End, (TSelPoint{10, 5}));
    EXPECT_EQ(s.ImageStart, (TSelPoint{2, 2}));
    EXPECT_EQ(s.ImageEnd, (TSelPoint{10, 5}));
    // The ants run along the pixel edges of that rectangle.
    EXPECT_EQ(SelectionOutline(s, g), (TOutline{TOutline::Rectangle, 8, 8, 40, 20}));
}

TEST(Selection, ReversedRectangleDragGivesTheSameRectangle) {
    const TBoxGeometry g = Zoom4();
    const TSelection forward = Dragged(stRectangle, {10, 22}, {41, 10}, g);
    const TSelection backward = Dragged(stRectangle, {41, 22}, {10, 10}, g);
    // Start and End are put in order for a rectangle, so code that uses them can rely on Start
    // being the upper left corner whichever way the mouse went.
    for (const TSelection& s : {forward, backward}) {
        EXPECT_EQ(s.Start, (TSelPoint{2, 2}));
        EXPECT_EQ(s.End, (TSelPoint{10, 5}));
    }
    // The line plot's corners stay as released.
    EXPECT_EQ(backward.ImageStart, (TSelPoint{10, 5}));
    EXPECT_EQ(backward.ImageEnd, (TSelPoint{2, 2}));
    // A line keeps its direction.
    const TSelection line = Dragged(stFreeLine, {41, 22}, {10, 10}, g);
    EXPECT_EQ(line.Start, (TSelPoint{10, 5}));
    EXPECT_EQ(line.End, (TSelPoint{2, 2}));
}

TEST(Selection, ClickWithoutDragSelectsOnlyWithTheStraightLines) {
    const TBoxGeometry g = Zoom4();
    struct Case {
        int Tool;
        bool Selected;
    };
    // Both points fall in image pixel (5, 3), as 21 / 4 and 23 / 4 give 5 while 13 / 4 and 14 / 4
    // give 3. A rectangle or free line would have no extent there, but a straight line needs just
    // one row or column.
    for (const Case c :
         {Case{stRectangle, false}, {stFreeLine, false}, {stHorzLine, true}, {stVertLine, true}}) {
        // Within one image pixel counts as a click too.
        const TSelection s = Dragged(c.Tool, {21, 13}, {23, 14}, g);
        EXPECT_EQ(s.HasSelection, c.Selected) << c.Tool;
        if (c.Selected) {
            EXPECT_EQ(s.End, (TSelPoint{5, 3})) << c.Tool;
            EXPECT_EQ(s.ImageEnd, (TSelPoint{5, 3})) << c.Tool;
        } else {
            // A default TSelPoint is (-1, -1), the same as after ClearSelection, so a rejected
            // drag leaves no stale corners behind.
            EXPECT_EQ(s.Start, TSelPoint{}) << c.Tool;
            EXPECT_EQ(s.ImageEnd, TSelPoint{}) << c.Tool;
            EXPECT_EQ(SelectionOutline(s, g).Kind, TOutline::None) << c.Tool;
        }
    }
    // The horizontal line clicked on row 3 runs through the row's centres across the box.
    const TSelection row = Dragged(stHorzLine, {21, 13}, {21, 13}, g);
    // Row 3 starts at 3 * 4 = 12 and half an enlarged pixel adds 2, which gives 14. The line ends
    // at 39, the last column of the 40 pixel box.
    EXPECT_EQ(SelectionOutline(row, g), (TOutline{TOutline::Line, 0, 14, 39, 14}));
}

TEST(Selection, ReleaseOutsideThePaintBoxIsLimitedToTheImage) {
    const TBoxGeometry g = Zoom4();
    EXPECT_EQ(DragStatusText({10, 10}, {300, -30}, g), "Selection: [2, 2] - [9, 0] W: 7 H:2");
    const TSelection s = Dragged(stRectangle, {10, 10}, {300, -30}, g);
    // End may be one past the last pixel, 10 in an image 10 wide, since a rectangle is bounded by
    // pixel edges. ImageEnd has to name an existing pixel and stops at 9. The release was above
    // the press, so its row 0 becomes the start.
    EXPECT_EQ(s.Start, (TSelPoint{2, 0}));
    EXPECT_EQ(s.End, (TSelPoint{10, 2})); // the far edge of the image
    EXPECT_EQ(s.ImageEnd, (TSelPoint{9, 0}));
    EXPECT_EQ(SelectionOutline(s, g), (TOutline{TOutline::Rectangle, 8, 0, 40, 8}));
    // A vertical line released far to the right stays on the box's last column but one.
    const TSelection v = Dragged(stVertLine, {10, 10}, {300, 30}, g);
    EXPECT_EQ(v.ImageEnd, (TSelPoint{9, 5}));
    // The centre of column 9 would be 9 * 4 + 2 = 38, but the line is held at 40 - 1 - 2 = 37.
    EXPECT_EQ(SelectionOutline(v, g), (TOutline{TOutline::Line, 37, 0, 37, 23}));
}

// These outlines belong to a drag still under way, so both points are box pixels. Rectangles use
// snapped pixel edges and are not put in order; lines add half an enlarged pixel to run through
// centres. For the free line to (21, 17) the end is 20 + 2 = 22 and 16 + 2 = 18. Photometry draws
// no outline, hence the default one.
TEST(Selection, InvertingOutlineOfEachTool) {
    const TBoxGeometry g = Zoom4();
    struct Case {
        int Tool;
        TSelPoint End;
        TOutline Outline;
    };
    const Case cases[] = {
        {stRectangle, {41, 22}, {TOutline::Rectangle, 8, 8, 40, 20}},
        {stRectangle, {100, 100}, {TOutline::Rectangle, 8, 8, 40, 24}}, // far corner on the box
        {stRectangle, {-9, -1}, {TOutline::Rectangle, 8, 8, 0, 0}},
        {stHorzLine, {41, 22}, {TOutline::Line, 0, 22, 39, 22}},
        {stHorzLine, {5, -5}, {TOutline::Line, 0, 2, 39, 2}},   // above the box: half a pixel
        {stHorzLine, {5, 90}, {TOutline::Line, 0, 21, 39, 21}}, // below it: height - 1 - h
        {stVertLine, {41, 22}, {TOutline::Line, 37, 0, 37, 23}},
        {stVertLine, {13, 22}, {TOutline::Line, 14, 0, 14, 23}},
        {stFreeLine, {21, 17}, {TOutline::Line, 10, 10, 22, 18}},
        {stFreeLine, {41, 22}, {TOutline::Line, 10, 10, 40, 22}}, // end held on the box
        {stPhotometry, {41, 22}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DragOutline(c.Tool, {10, 10}, c.End, g), c.Outline)
            << c.Tool << " to " << c.End.X << ", " << c.End.Y;
}

TEST(Selection, ClearedSelectionHasNoOutline) {
    TSelection s = Dragged(stRectangle, {10, 10}, {41, 22}, Zoom4());
    ClearSelection(s);
    EXPECT_FALSE(s.HasSelection);
    // The corners go to -1 because (0, 0) is a real pixel and could not stand for "nothing
    // selected".
    for (const TSelPoint p : {s.Start, s.End, s.ImageStart, s.ImageEnd})
        EXPECT_EQ(p, (TSelPoint{-1, -1}));
    EXPECT_EQ(SelectionOutline(s, Zoom4()).Kind, TOutline::None);
}

TEST(Selection, AntsStepBackwardsThroughEightPatternsEachShiftedByOnePixel) {
    int phase = 0;
    // The phase counts down and goes from 0 back to 7, so it remains a valid index into the eight
    // patterns.
    for (int expected : {7, 6, 5, 4, 3, 2, 1, 0, 7}) {
        phase = NextAntPhase(phase);
        EXPECT_EQ(phase, expected);
    }
    const TAntPattern first = BuildAntPattern(AntPatternText[0]);
    const std::uint8_t row0[] = {255, 255, 255, 255, 0, 0, 0, 0};
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(first[x], row0[x]);
    for (int i = 0; i < AntPatternCount; ++i) {
        const TAntPattern a = BuildAntPattern(AntPatternText[i]);
        // Each pattern is the one before it moved left by a pixel, so counting the phase down
        // moves the ants to the right. Taking the index modulo the count also compares the last
        // pattern with the first, where a mismatch would show as a jump once per cycle.
        const TAntPattern b = BuildAntPattern(AntPatternText[(i + 1) % AntPatternCount]);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(b[y * 8 + x], a[y * 8 + (x + 1) % 8]) << i << " at " << x << ", " << y;
    }
}

TEST(Selection, MagnifierFactorsAndSourceRectangles) {
    for (const auto& [text, factor] :
         {std::pair{"200%", 4}, {"400%", 8}, {"800%", 16}, {"1600%", 32}, {"3200%", 64}, {"", 2}})
        EXPECT_EQ(MagnifierFactor(text), factor) << text;
    struct Case {
        int X, Y, Factor, Width, Height;
        TMagSource Source;
    };
    // The source reaches 200 / factor pixels to each side: factor 64 gives 3, so x = 5 spans 2 to
    // 8. Near an edge the rectangle is shifted rather than shrunk: 998 + 50 is held at 999 and the
    // left side moves back to 899, which keeps the width of 100.
    const Case cases[] = {
        {3, 3, 8, 1000, 1000, {0, 0, 50, 50}},           // held at the top left corner
        {500, 400, 4, 1000, 1000, {450, 350, 550, 450}}, // 100 x 100 around the pixel
        {998, 999, 4, 1000, 1000, {899, 899, 999, 999}}, // pushed back from the far edges
        {10, 5, 4, 30, 20, {0, 0, 29, 19}},              // a small image: all of it there is
        {0, 0, 2, 1, 1, {0, 0, 1, 1}},                   // one pixel is still shown
        {5, 7, 64, 1000, 1000, {2, 4, 8, 10}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MagnifierSource(c.X, c.Y, c.Factor, 200, 200, c.Width, c.Height), c.Source)
            << c.X << ", " << c.Y << " x" << c.Factor;
}
