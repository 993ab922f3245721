/*
 * Tests the track bar with two thumbs through simulated mouse drags, arrow keys and grabbed
 * pictures. A press grabs nothing by itself: the first move picks the thumb within reach, and that
 * thumb then follows the mouse until the release. Expected positions come from TrackValueAt, so
 * the widget is held to the same conversion that the KivMath tests check by number. Mouse moves
 * may carry a position to the ends of the range but not past them, while arrow keys may leave the
 * range, and signals come from the mouse, not from setters or keys.
 */
#include "view/KivMath.h"
#include "view/KivTrackBar.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// A bar the size of the display-mode window's, 0...255, shown so that it has painted.
class KivTrackBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        Bar.resize(273, 17);
        Bar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Bar));
    }
    // repaint() draws before it returns, whereas update() would wait for the event loop, so the
    // thumb offsets match the current positions when the next step uses them.
    void Painted() { Bar.repaint(); }
    // A hand's drag: a press, then moves a few pixels apart (the grab is decided on the moves).
    void Drag(int from, int to) {
        Painted();
        QTest::mousePress(&Bar, Qt::LeftButton, {}, QPoint(from, 8));
        const int step = to > from ? 4 : -4;
        // Multiplying by step makes one condition serve both directions. From 5 to 140 the moves
        // go 9, 13 ... 137, and the move after the loop lands on 140 exactly.
        for (int x = from + step; (to - x) * step > 0; x += step)
            QTest::mouseMove(&Bar, QPoint(x, 8));
        QTest::mouseMove(&Bar, QPoint(to, 8));
        QTest::mouseRelease(&Bar, Qt::LeftButton, {}, QPoint(to, 8));
    }

    TKivTrackBar Bar;
};

TEST(KivTrackBar, StartsAt0To255WithTheThumbsAtTheEnds) {
    TKivTrackBar bar;
    EXPECT_EQ(bar.size(), QSize(200, 50));
    EXPECT_EQ(bar.Min(), 0);
    EXPECT_EQ(bar.Max(), 255);
    EXPECT_EQ(bar.Position1(), 0);
    EXPECT_EQ(bar.Position2(), 255);
    EXPECT_TRUE(bar.DrawTicks());
    EXPECT_FALSE(bar.DrawBorder());
    EXPECT_EQ(bar.ThumbColor(), QColor(Qt::black));
    EXPECT_EQ(bar.ThumbColor2(), QColor(Qt::white));
}

TEST(KivTrackBar, SettersKeepPositionsInRangeAndFireNothing) {
    TKivTrackBar bar;
    QSignalSpy changes(&bar, &TKivTrackBar::Change);
    QSignalSpy changing(&bar, &TKivTrackBar::Changing);
    bar.SetPosition1(-5);
    // The numbered setters clamp to 0...255, unlike SetPosition below, which writes the first
    // position as given.
    bar.SetPosition2(300);
    EXPECT_EQ(bar.Position1(), 0);
    EXPECT_EQ(bar.Position2(), 255);
    bar.SetPosition(-5); // the unchecked field
    EXPECT_EQ(bar.Position1(), -5);
    bar.SetPosition1(100);
    // A narrower range takes the positions along: 100 rises to the new minimum 120, and later 255
    // falls to the new maximum 200.
    bar.SetMin(120);
    EXPECT_EQ(bar.Position1(), 120);
    EXPECT_EQ(bar.Position2(), 255);
    bar.SetMax(200);
    EXPECT_EQ(bar.Position2(), 200);
    bar.SetDefaultTick(500);
    EXPECT_EQ(bar.DefaultTick(), 200);
    EXPECT_EQ(changes.count() + changing.count(), 0);
}

TEST_F(KivTrackBarTest, DraggingFromNearTheWhiteThumbMovesItAndStopsAtTheEnd) {
    Painted();
    ASSERT_EQ(Bar.ThumbOffset1(), 0);
    ASSERT_EQ(Bar.ThumbOffset2(), 253);
    QSignalSpy changes(&Bar, &TKivTrackBar::Change);
    QSignalSpy changing(&Bar, &TKivTrackBar::Changing);
    QSignalSpy downs(&Bar, &TKivTrackBar::MouseDown);

    // x = 250 is 3 pixels from the white thumb's offset 253 and far from the black one's 0.
    QTest::mousePress(&Bar, Qt::LeftButton, {}, QPoint(250, 8));
    EXPECT_EQ(downs.count(), 1);
    EXPECT_EQ(changes.count(), 0); // a press alone does nothing
    QTest::mouseMove(&Bar, QPoint(240, 8));
    EXPECT_EQ(Bar.Position2(), TrackValueAt(240, 273, 0, 255));
    // Still held by thumb 2 out of its reach, and past the right end.
    QTest::mouseMove(&Bar, QPoint(150, 8));
    EXPECT_EQ(Bar.Position2(), TrackValueAt(150, 273, 0, 255));
    // Held to x = 263, the right end of the strip, so the result is the maximum to single
    // precision.
    QTest::mouseMove(&Bar, QPoint(400, 8));
    EXPECT_EQ(Bar.Position2(), TrackValueAt(263, 273, 0, 255));
    EXPECT_NEAR(Bar.Position2(), 255, 1e-5);
    EXPECT_EQ(Bar.Position1(), 0);
    EXPECT_EQ(changes.count(), 3);
    EXPECT_EQ(changing.count(), 3);
    QTest::mouseRelease(&Bar, Qt::LeftButton, {}, QPoint(400, 8));

    // Moves without the button change nothing; a new drag far from both thumbs grabs nothing.
    QTest::mouseMove(&Bar, QPoint(12, 8));
    EXPECT_EQ(changes.count(), 3);
    // The press is near the white thumb, but the grab is decided at the first move, and 150 is 103
    // pixels from its offset. This is why Drag moves in small steps.
    QTest::mousePress(&Bar, Qt::LeftButton, {}, QPoint(250, 8));
    QTest::mouseMove(&Bar, QPoint(150, 8));
    QTest::mouseRelease(&Bar, Qt::LeftButton, {}, QPoint(150, 8));
    EXPECT_NEAR(Bar.Position2(), 255, 1e-5);
}

TEST_F(KivTrackBarTest, TheWhiteThumbCanBeDraggedBelowTheBlackOne) {
    Drag(5, 140); // the black thumb from the left end
    EXPECT_EQ(Bar.Position1(), TrackValueAt(140, 273, 0, 255));
    EXPECT_EQ(Bar.Position2(), 255);
    Drag(250, 60); // the white thumb from the right end, past the black one
    EXPECT_EQ(Bar.Position2(), TrackValueAt(60, 273, 0, 255));
    // Neither thumb limits the other, so code that reads the positions cannot assume that
    // Position1 is the smaller.
    EXPECT_LT(Bar.Position2(), Bar.Position1());
}

TEST_F(KivTrackBarTest, AMoveAwayFromBothThumbsGrabsNothingButStillFires) {
    Painted();
    QSignalSpy changes(&Bar, &TKivTrackBar::Change);
    QSignalSpy changing(&Bar, &TKivTrackBar::Changing);
    // 130 is 130 pixels from the black thumb and 123 from the white one, both beyond the reach of
    // 16.
    QTest::mousePress(&Bar, Qt::LeftButton, {}, QPoint(130, 8));
    QTest::mouseMove(&Bar, QPoint(131, 8));
    QTest::mouseRelease(&Bar, Qt::LeftButton, {}, QPoint(131, 8));
    EXPECT_EQ(Bar.Position1(), 0);
    EXPECT_EQ(Bar.Position2(), 255);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(changing.count(), 1);

    // An empty range 0...0 only repaints: Changing stays silent.
    Bar.SetMax(0);
    QTest::mousePress(&Bar, Qt::LeftButton, {}, QPoint(12, 8));
    QTest::mouseMove(&Bar, QPoint(14, 8));
    QTest::mouseRelease(&Bar, Qt::LeftButton, {}, QPoint(14, 8));
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(changing.count(), 1);

    // A disabled bar ignores the mouse.
    Bar.SetMax(255);
    Bar.setEnabled(false);
    QTest::mousePress(&Bar, Qt::LeftButton, {}, QPoint(12, 8));
    QTest::mouseMove(&Bar, QPoint(14, 8));
    EXPECT_EQ(changes.count(), 2);
}

TEST_F(KivTrackBarTest, ArrowKeysMoveBothThumbsBeyondTheRangeSilently) {
    QSignalSpy changes(&Bar, &TKivTrackBar::Change);
    Bar.setFocus();
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&Bar, Qt::Key_Right);
    QTest::keyClick(&Bar, Qt::Key_Up);
    EXPECT_EQ(Bar.Position1(), 4);
    EXPECT_EQ(Bar.Position2(), 259);
    // Down and Left both subtract 1, so six keys take 4 to -2 and 259 to 253. Nothing is clamped
    // on the way.
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(&Bar, i % 2 ? Qt::Key_Left : Qt::Key_Down);
    EXPECT_EQ(Bar.Position1(), -2);
    EXPECT_EQ(Bar.Position2(), 253);
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(KivTrackBarTest, PaintsTheGrooveTicksAndBothThumbs) {
    Bar.SetPosition1(0);
    Bar.SetPosition2(255);
    const QImage picture = Bar.grab().toImage();
    // Integer division gives row 8, the middle of the 17-pixel bar; the other rows are counted
    // from it.
    const int m = 17 / 2;
    EXPECT_EQ(picture.pixelColor(100, m), QColor(Qt::gray));
    EXPECT_EQ(picture.pixelColor(100, m + 1), QColor(Qt::white));
    EXPECT_EQ(picture.pixelColor(10, m - 4), QColor(Qt::gray)); // end ticks
    EXPECT_EQ(picture.pixelColor(263, m - 4), QColor(Qt::gray));
    // A thumb's middle lies 10 pixels right of its offset: column 10 for offset 0, column 263 for
    // 253.
    EXPECT_EQ(picture.pixelColor(0 + 10, m + 6), QColor(Qt::black));
    EXPECT_EQ(picture.pixelColor(253 + 10, m + 6), QColor(Qt::white));
    // Taken above the groove and away from thumbs and ticks, as the colour that undrawn spots must
    // show later.
    const QColor background = picture.pixelColor(100, 1);
    EXPECT_NE(picture.pixelColor(0, 0), QColor(Qt::gray));

    Bar.SetDrawBorder(true);
    EXPECT_EQ(Bar.grab().toImage().pixelColor(0, 0), QColor(Qt::gray));

    // The border follows the thumbs: an empty range draws neither.
    Bar.SetDrawTicks(false);
    Bar.SetMax(0);
    const QImage bare = Bar.grab().toImage();
    EXPECT_EQ(bare.pixelColor(0, 0), background);
    EXPECT_EQ(bare.pixelColor(10, m + 6), background);
    EXPECT_EQ(bare.pixelColor(10, m - 4), background);
}

} // namespace
