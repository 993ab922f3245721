// The Curves editor's node list without a widget: clicks add and drag, right-clicks remove, the end
// nodes stay, the canvas bounds the drag, the store's limit, and the curves per channel.
#include "tone/CurveEditor.h"
#include "tone/Curves.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

TCurve Points(const TCurveEditor& e) {
    return e.Curve(e.Channel());
}

TEST(CurveEditor, ClicksAddDragAndRemoveNodesButNeverTheEnds) {
    TCurveEditor e;
    EXPECT_EQ(Points(e), IdentityCurve());
    // A click away from every node adds one, dragged until the button is up.
    EXPECT_TRUE(e.LeftDown(100, 50).Preview);
    EXPECT_EQ(e.Move(300, -20).Preview, true);
    EXPECT_EQ(Points(e), (TCurve{{0, 0}, {255, 255}, {255, 255}}));
    e.Up();
    EXPECT_EQ(e.Move(10, 10).Redraw, false) << "nothing is dragged after the button is up";
    // Grabbed within 3 pixels, dragged back inside: the list is kept sorted by x.
    const TCurveChange grab = e.LeftDown(252, 2);
    EXPECT_TRUE(grab.Redraw);
    EXPECT_FALSE(grab.Preview) << "grabbing a node previews only when it moves";
    e.Move(60, 155);
    e.Up();
    EXPECT_EQ(Points(e), (TCurve{{0, 0}, {60, 100}, {255, 255}}));
    // Four pixels away is not on the node: a second node.
    e.LeftDown(64, 155);
    e.Up();
    EXPECT_EQ(Points(e).size(), 4u);
    // The end nodes can be neither dragged nor removed.
    for (const auto& [x, y] : {std::pair{0, 255}, std::pair{255, 0}}) {
        EXPECT_FALSE(e.LeftDown(x, y).Redraw);
        EXPECT_FALSE(e.Move(x - 50, y - 50).Redraw);
        e.Up();
        EXPECT_FALSE(e.RightDown(x, y).Redraw);
    }
    EXPECT_EQ(Points(e).size(), 4u);
    EXPECT_TRUE(e.RightDown(61, 154).Preview);
    EXPECT_EQ(Points(e), (TCurve{{0, 0}, {64, 100}, {255, 255}}));
    EXPECT_FALSE(e.RightDown(128, 128).Redraw) << "no node there";
}

TEST(CurveEditor, TheStoreHoldsTwoHundredAndFiftySixNodesAndRefusesMore) {
    TCurveEditor e;
    for (int i = 0; i < MaxCurveNodes - 2; ++i) {
        // Eight pixels apart, so no click lands on an earlier node.
        ASSERT_TRUE(e.LeftDown(8 + 8 * (i % 30), 8 + 8 * (i / 30)).Preview) << i;
        e.Up();
    }
    ASSERT_EQ(e.Nodes().size(), 256u);
    const TCurveChange more = e.LeftDown(250, 250);
    EXPECT_FALSE(more.Redraw);
    EXPECT_FALSE(more.Preview);
    EXPECT_EQ(e.Nodes().size(), 256u);
    // Grabbing a node and removing one still work at the limit, and then one more fits.
    EXPECT_TRUE(e.LeftDown(8, 8).Redraw);
    e.Up();
    EXPECT_TRUE(e.RightDown(16, 8).Preview);
    EXPECT_TRUE(e.LeftDown(250, 250).Preview);
    EXPECT_EQ(e.Nodes().size(), 256u);
    // The whole curve still makes a table.
    TPointTable table;
    BuildTransferTable(Points(e), 255, table);
}

TEST(CurveEditor, EachChannelKeepsItsCurveAndTheChoiceDecidesTheTables) {
    TCurveEditor e;
    e.LeftDown(128, 60); // master: 128 -> 195
    e.Up();
    const TCurve master = Points(e);
    TCurvesParams p = CurvesParamsOf(e);
    EXPECT_EQ(p.Curves[0], master);
    EXPECT_EQ(p.Curves[2], master);

    e.SelectChannel(ccRed);
    EXPECT_EQ(Points(e), IdentityCurve());
    e.LeftDown(128, 200); // red: 128 -> 55
    e.Up();
    const TCurve red = Points(e);
    p = CurvesParamsOf(e);
    EXPECT_EQ(p.Curves[0], red);
    EXPECT_EQ(p.Curves[1], IdentityCurve()) << "the master curve no longer applies";
    EXPECT_EQ(p.Curves[2], IdentityCurve());

    e.SelectChannel(ccMaster);
    EXPECT_EQ(Points(e), master);
    e.SelectChannel(ccRed);
    EXPECT_EQ(Points(e), red);
    e.Reset();
    EXPECT_EQ(CurvesParamsOf(e), TCurvesParams{});
    EXPECT_EQ(e.Curve(ccMaster), IdentityCurve());
}

TEST(CurveEditor, TheDrawnCurveIsTheSplineOnTheCanvasKeptOffTheBorder) {
    TCurveEditor e;
    const auto identity = e.DrawnCurve();
    for (int x = 0; x < 256; ++x) {
        const int y = 255 - x;
        EXPECT_EQ(identity[static_cast<std::size_t>(x)], y < 1 ? 1 : y > 254 ? 254 : y) << x;
    }
    // A node high in the middle: the curve passes through it and overshoots nowhere off the
    // canvas.
    e.LeftDown(128, 10);
    e.Up();
    const auto high = e.DrawnCurve();
    EXPECT_EQ(high[128], 10);
    for (int y : high) {
        EXPECT_GE(y, 1);
        EXPECT_LE(y, 254);
    }
}

} // namespace
