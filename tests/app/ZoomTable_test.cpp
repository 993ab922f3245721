/*
 * Checks the zoom arithmetic without any window: percentages become factors, factors are matched
 * to a table of 16 fixed levels, and the paint rectangles follow from the factor and the scroll
 * position. The expected numbers pin down the rounding and the behaviour at both ends of the
 * table.
 */
#include "app/ZoomTable.h"

#include <gtest/gtest.h>

using namespace qv;

TEST(ZoomTable, FittingAPictureIntoTheWindow) {
    // 4000 x 3000 in 700 x 400 of room: 400 / 3000 x 100 = 13.33 %.
    const auto fit = FitPercent(700, 400, 4000, 3000);
    ASSERT_TRUE(fit.has_value());
    const float zoom = ZoomFromPercent(*fit);
    EXPECT_EQ(ZoomText(zoom), "13.33%");
    // The index is that of the largest table factor not above the zoom: 13.33 % lies between 12.5
    // % and 25 %, so 1, and zooming in goes to 25 %.
    EXPECT_EQ(ZoomIndexFor(zoom), 1);
    EXPECT_EQ(ZoomTable[ZoomInIndex(ZoomIndexFor(zoom))], 0.25f);
    // Width-bound and fitting pictures; the fit never enlarges.
    EXPECT_EQ(ZoomText(ZoomFromPercent(*FitPercent(700, 400, 1400, 200))), "50%");
    EXPECT_FALSE(FitPercent(700, 400, 200, 100).has_value());
    EXPECT_FALSE(FitPercent(700, 400, 700, 400).has_value());
    EXPECT_FALSE(FitPercent(700, 400, 0, 100).has_value());
}

TEST(ZoomTable, CustomZoomIndexAndSteps) {
    struct Case {
        long double Percent;
        int Index;
    };
    // Zooms beyond either end take the end's index: 2400 % counts as 1600 %, and 1 % as 6.25 %.
    const Case cases[] = {{2400, 15}, {1600, 15}, {1599, 14}, {100, 6},
                          {67, 4},    {66.9L, 3}, {6.25L, 0}, {1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ZoomIndexFor(ZoomFromPercent(c.Percent)), c.Index) << double(c.Percent);
    EXPECT_EQ(ZoomTable[ZoomOutIndex(ZoomIndexFor(ZoomFromPercent(2400)))], 12.0f);
    EXPECT_EQ(ZoomInIndex(15), 15);
    EXPECT_EQ(ZoomOutIndex(0), 0);
}

TEST(ZoomTable, FixedLevelsByActionName) {
    // The actions double the zoom from 6.25 % to 1600 %, so table levels such as 67 % and 75 % are
    // skipped.
    const int expected[] = {0, 1, 2, 3, 6, 7, 9, 12, 15};
    for (int i = 1; i <= 9; ++i)
        EXPECT_EQ(FixedZoomIndex("acnViewZoom" + std::to_string(i)), expected[i - 1]);
    EXPECT_EQ(FixedZoomIndex("acnViewZoomIn"), -1);
    EXPECT_EQ(FixedZoomIndex("acnViewZoom0"), -1);
}

TEST(ZoomTable, PanelTextOfEachTableFactor) {
    const char* texts[] = {"6.25%", "12.5%", "25%",  "50%",  "67%",  "75%",   "100%",  "200%",
                           "300%",  "400%",  "500%", "600%", "800%", "1000%", "1200%", "1600%"};
    for (std::size_t i = 0; i < ZoomTable.size(); ++i)
        EXPECT_EQ(ZoomText(ZoomTable[i]), texts[i]);
    EXPECT_EQ(ZoomText(ZoomFromPercent(0.5L)), ".5%");
}

TEST(ZoomTable, PaintBoxSideRoundsHalfToEven) {
    EXPECT_EQ(PaintBoxSide(1000, 0.0625f), 62); // 62.5
    EXPECT_EQ(PaintBoxSide(1001, 0.0625f), 63);
    EXPECT_EQ(PaintBoxSide(500, 16), 8000);
    EXPECT_EQ(PaintBoxSide(3, 0.5f), 2); // 1.5
}

TEST(ZoomTable, PaintCopiesOnlyTheVisiblePart) {
    // 1000 x 1000 at 1600 %, an 800 x 600 view scrolled to (1600, 3200).
    TPaintView v{1600, 3200, 800, 600, 16000, 16000, 1000, 1000, 16};
    // The visible part is divided by the zoom and widened by one pixel on each side: 1600 / 16 - 1
    // = 99 and 2400 / 16 + 1 = 151. Dest is Source times 16, so it overlaps the view a little.
    TPaintRects r = PaintRects(v);
    EXPECT_EQ(r.Source, (TRect{99, 199, 151, 239})); // 237.5 rounds to 238
    EXPECT_EQ(r.Dest, (TRect{1584, 3184, 2416, 3824}));
    // Scrolled to the far corner: the source stays inside the picture.
    v.ScrollX = 15200;
    v.ScrollY = 15400;
    r = PaintRects(v);
    // 15400 / 16 = 962.5 rounds to the even 962, less one is 961; the right side would be 1001 and
    // is cut to 1000.
    EXPECT_EQ(r.Source, (TRect{949, 961, 1000, 1000}));
    EXPECT_EQ(r.Dest.Right, 16000);
    // At 6.25 % the whole box is covered, last column and row included.
    v = {0, 0, 800, 600, 62, 62, 1000, 1000, 0.0625f};
    r = PaintRects(v);
    // The box, not the wider view, sets the limit: 62 / 0.0625 + 1 = 993.
    EXPECT_EQ(r.Source, (TRect{0, 0, 993, 993}));
    EXPECT_EQ(r.Dest, (TRect{0, 0, 62, 62}));
}
