// Placement of the printed image on the page and in the preview.
#include "peripherals/PrintLayout.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// A portrait page without margins, and the same printable area on paper with unequal margins.
constexpr TPrintGeometry Portrait{4800, 6600, 0, 0, 4800, 6600};
constexpr TPrintGeometry WithMargins{5000, 6800, 100, 120, 4800, 6600}; // right 100, bottom 80

TEST(PrintLayout, PreviewTakesThePageShapeRoundedTiesToEven) {
    const struct {
        TPrintGeometry Page;
        TPrintSize Expected;
    } cases[] = {
        {Portrait, {218, 300}},                        // 218.18
        {{6600, 4800, 0, 0, 6600, 4800}, {300, 218}},  // landscape
        {{1000, 1000, 0, 0, 1000, 1000}, {300, 300}},  // square: the wide branch
        {{300, 800, 0, 0, 300, 800}, {112, 300}},      // 112.5 -> 112
        {{800, 300, 0, 0, 800, 300}, {300, 112}},
        {{0, 0, 0, 0, 0, 0}, {0, 0}},                  // no printer page: no preview
    };
    for (const auto& c : cases)
        EXPECT_EQ(PreviewSize(c.Page), c.Expected) << c.Page.PageWidth << " x " << c.Page.PageHeight;
}

TEST(PrintLayout, ScaleTrackAndSpinFollowEachOther) {
    EXPECT_EQ(ScaleOfTrack(20), 2.0f);
    EXPECT_EQ(ScaleOfTrack(1), 0.1f);
    EXPECT_EQ(SpinOfTrack(20), 200);
    EXPECT_EQ(SpinOfTrack(160), 1600);
    const struct {
        long double Percent;
        int Track;
    } typed[] = {{250, 25}, {255, 26}, {245, 24}, {250.04L, 25}, {14.9L, 1}, {5, 0}};
    for (const auto& t : typed)
        EXPECT_EQ(TrackOfSpin(t.Percent), t.Track) << static_cast<double>(t.Percent);
}

TEST(PrintLayout, CentredImageSitsInTheMiddleOfThePrintableArea) {
    // 640 x 480 at track 20 prints 1280 x 960, whatever the shift held from before.
    const TPrintPlacement centred{ScaleOfTrack(20), 300, 400, true};
    EXPECT_EQ(PrintedRect(Portrait, {640, 480}, centred), (TPrintRect{1760, 2820, 3040, 3780}));
    // Equal side margins cancel out; the top 120 and bottom 80 move it down by 20.
    EXPECT_EQ(PrintedRect(WithMargins, {640, 480}, centred),
              (TPrintRect{1760, 2840, 3040, 3800}));
    // An image wider than the page: the odd overhang halves towards zero, not downwards.
    const TPrintRect wide = PrintedRect(Portrait, {5001, 10}, {1, 0, 0, true});
    EXPECT_EQ(wide.Left, -100);
    EXPECT_EQ(wide.Width(), 5001);
}

TEST(PrintLayout, ShiftedImageStartsAtTheOffsetAndEndsAtItsSize) {
    // The top-left corner sits at the physical offset and the bottom-right at the scaled size,
    // both moved by the shift: with margins the image comes out smaller by the offsets.
    const TPrintPlacement shifted{2, 50, -50, false};
    EXPECT_EQ(PrintedRect(Portrait, {640, 480}, shifted), (TPrintRect{50, -50, 1330, 910}));
    EXPECT_EQ(PrintedRect(WithMargins, {640, 480}, shifted), (TPrintRect{150, 70, 1330, 910}));
    // Scale 1: one bitmap pixel per printer pixel; 0.1 (as a float, a little over) rounds 64.5 up.
    EXPECT_EQ(PrintedRect(Portrait, {640, 480}, {1, 0, 0, false}), (TPrintRect{0, 0, 640, 480}));
    EXPECT_EQ(PrintedRect(Portrait, {645, 475}, {0.1f, 0, 0, false}), (TPrintRect{0, 0, 65, 48}));
}

TEST(PrintLayout, PreviewShowsThePrintedRectangleReduced) {
    const TPrintSize preview = PreviewSize(Portrait);
    // kx = 218 / 4800, ky = 300 / 6600: 1280 x 960 becomes 58 x 44.
    EXPECT_EQ(PreviewRect(Portrait, preview, {640, 480}, {2, 0, 0, true}),
              (TPrintRect{80, 128, 138, 172}));
    EXPECT_EQ(PreviewRect(Portrait, preview, {640, 480}, {2, 0, 0, false}),
              (TPrintRect{0, 0, 58, 44}));
    // A move button's 50 printer pixels are about 2 preview pixels.
    EXPECT_EQ(PreviewRect(Portrait, preview, {640, 480}, {2, 50, 50, false}),
              (TPrintRect{2, 2, 60, 46}));
    // With margins: the offset 100 x 120 is 5 x 5 in the preview, the right margin 5, bottom 4.
    const TPrintSize small = PreviewSize(WithMargins);
    EXPECT_EQ(PreviewRect(WithMargins, small, {640, 480}, {2, 0, 0, true}),
              (TPrintRect{80, 128, 138, 172}));
    EXPECT_EQ(PreviewRect(WithMargins, small, {640, 480}, {2, 0, 0, false}),
              (TPrintRect{5, 5, 58, 44}));
}

TEST(PrintLayout, HitImageCoversTheShiftedRectangleEdgesIncluded) {
    const TPrintSize preview = PreviewSize(Portrait);
    const TPrintPlacement placed{2, 50, 50, false}; // {2, 2, 60, 46}
    const struct {
        int X, Y;
        bool Hit;
    } points[] = {{2, 2, true},   {60, 46, true},  {30, 20, true},  {1, 20, false},
                  {61, 20, false}, {30, 1, false}, {30, 47, false}};
    for (const auto& p : points)
        EXPECT_EQ(HitImage(Portrait, preview, {640, 480}, placed, p.X, p.Y), p.Hit)
            << p.X << ", " << p.Y;
    // While centred no press lands on the image, even in its middle.
    EXPECT_FALSE(HitImage(Portrait, preview, {640, 480}, {2, 0, 0, true}, 109, 150));
}

TEST(PrintLayout, DragMovesByThePageToPreviewRatio) {
    const TPrintSize preview = PreviewSize(Portrait);             // 218 x 300
    EXPECT_EQ(DragStep(Portrait, preview, 1, 1), (TPrintSize{22, 22}));    // 22.02, 22
    EXPECT_EQ(DragStep(Portrait, preview, -3, 10), (TPrintSize{-66, 220})); // -66.06
    EXPECT_EQ(DragStep(Portrait, {}, 5, 5), (TPrintSize{}));
}

TEST(PrintLayout, OffsetsBeyondASmallerPageAreDropped) {
    const TPrintGeometry small{2400, 3300, 0, 0, 2400, 3300};
    const struct {
        TPrintPlacement Before;
        std::int32_t X, Y;
    } cases[] = {
        {{1, 3000, 10, false}, 0, 0},   // x beyond: both go
        {{1, 10, 3400, false}, 0, 0},   // y beyond: both go
        {{1, 2400, 3300, false}, 2400, 3300}, // on the edge: kept
        {{1, -5000, -5000, false}, -5000, -5000},
    };
    for (const auto& c : cases) {
        TPrintPlacement p = c.Before;
        DropOffsetsBeyondPage(small, p);
        EXPECT_EQ(p.OffsetX, c.X);
        EXPECT_EQ(p.OffsetY, c.Y);
    }
}

} // namespace
} // namespace qv
