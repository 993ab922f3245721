#include "app/ToolPlacement.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

using namespace qv;

namespace {

// A 1920 x 1080 screen whose top 30 pixels hold a panel; tool windows 290 x 200.
TToolPlaceInput Input(TPlaceRect main, int clientTop) {
    TToolPlaceInput in;
    in.Screen = {0, 30, 1920, 1050};
    in.Main = main;
    in.ClientTop = clientTop;
    in.Width = 290;
    in.Height = 200;
    return in;
}

} // namespace

TEST(ToolPlacement, BesideTheMainWindowWhereThereIsRoomElseInsideBelowItsBars) {
    struct TCase {
        const char* Name;
        TToolPlaceInput In;
        TPlaceRect Expected;
    };
    const TCase cases[] = {
        {"room on the right", Input({100, 100, 1000, 700}, 180), {1100, 180, 290, 200}},
        {"room on the left only", Input({700, 100, 1200, 700}, 180), {410, 180, 290, 200}},
        // Maximised: inside the right edge, under the menu and tool bars.
        {"no room beside", Input({0, 30, 1920, 1050}, 110), {1622, 110, 290, 200}},
        // A window reaching past the screen's right edge: inside what shows of it.
        {"main window off the screen's edge",
         Input({200, 30, 1900, 900}, 110),
         {1622, 110, 290, 200}},
        // A client area above the screen's room (a window dragged up) does not lift the tool.
        {"client top above the screen", Input({0, 0, 1920, 1080}, 10), {1622, 30, 290, 200}},
    };
    for (const TCase& c : cases) {
        TToolStack stack;
        EXPECT_EQ(ToolWindowPlace(c.In, stack), c.Expected) << c.Name;
        EXPECT_EQ(stack.Top, 208) << c.Name;
    }
}

// Five windows of 290 x 200 under bars ending at row 110: four fill a column (down to 926), the
// fifth starts a column further from the edge.
TEST(ToolPlacement, ToolWindowsStackInColumnsWithoutCovering) {
    for (const TPlaceRect main : {TPlaceRect{0, 30, 1920, 1050}, TPlaceRect{100, 100, 1000, 700}}) {
        TToolStack stack;
        std::vector<TPlaceRect> places;
        for (int i = 0; i < 5; ++i)
            places.push_back(ToolWindowPlace(Input(main, 110), stack));
        for (std::size_t i = 0; i < places.size(); ++i) {
            const TPlaceRect& a = places[i];
            EXPECT_GE(a.Top, 110);
            EXPECT_LE(a.Bottom(), 1080);
            for (std::size_t j = 0; j < i; ++j) {
                const TPlaceRect& b = places[j];
                const bool apart = a.Right() <= b.Left || b.Right() <= a.Left ||
                                   a.Bottom() <= b.Top || b.Bottom() <= a.Top;
                EXPECT_TRUE(apart) << i << " covers " << j;
            }
        }
        EXPECT_EQ(places[3].Top, 110 + 3 * 208);
        EXPECT_EQ(places[4].Top, 110);
        EXPECT_EQ(std::abs(places[4].Left - places[0].Left), 298);
    }
}
