/*
 * Checks a status bar made of text panels that can also hold ordinary child controls. Widths are
 * set first, then texts, and a text that is too long widens its panel for good. The set width and
 * the width on screen are compared separately, because a panel set to 0 stretches over the
 * remaining room.
 */
#include "view/kivbar.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace qv;

TEST(KivStatusBar, HoldsFixedWidthTextPanelsAndChildControls) {
    TKivStatusBar bar;
    bar.resize(600, 22);
    bar.SetPanelWidths({120, 80, 0});
    ASSERT_EQ(bar.PanelCount(), 3);
    bar.SetPanelText(1, QStringLiteral("100 %"));
    bar.SetPanelText(2, QStringLiteral("Ready"));
    EXPECT_EQ(bar.PanelText(0), "");
    EXPECT_EQ(bar.PanelText(1), "100 %");
    EXPECT_EQ(bar.PanelWidth(0), 120);
    // Zero marks the stretching panel and is reported as it was set, not as the width the layout
    // gives it.
    EXPECT_EQ(bar.PanelWidth(2), 0);

    auto* progress = new QProgressBar(&bar);
    bar.addPermanentWidget(progress);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    EXPECT_EQ(bar.Panel(0)->width(), 120);
    EXPECT_EQ(bar.Panel(1)->width(), 80);
    EXPECT_GT(bar.Panel(2)->width(), 80); // takes the room that is left
    EXPECT_LT(bar.Panel(0)->x(), bar.Panel(1)->x());
    EXPECT_LT(bar.Panel(1)->x(), bar.Panel(2)->x());
    EXPECT_TRUE(progress->isVisible());

    // Lowering the count drops panels from the end; those that remain keep their text, and an
    // index past them throws.
    bar.SetPanelCount(2);
    EXPECT_EQ(bar.PanelCount(), 2);
    EXPECT_EQ(bar.PanelText(1), "100 %");
    EXPECT_THROW(bar.PanelText(2), std::out_of_range);
}

TEST(KivStatusBar, APanelWidensToShowItsTextWholeAndKeepsThatWidth) {
    TKivStatusBar bar;
    bar.resize(900, 22);
    bar.SetPanelWidths({120, 60, 0});
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    const QString wide = QStringLiteral(" [R: 65535.0000, G: 65535.0000, B: 65535.0000]");
    bar.SetPanelText(1, wide);
    bar.SetPanelText(2, wide);
    // The new width reaches the panel through the layout, so pending events are handled before it
    // is measured.
    QApplication::processEvents();
    EXPECT_GT(bar.PanelWidth(1), 60);
    EXPECT_EQ(bar.Panel(1)->width(), bar.PanelWidth(1));
    EXPECT_LE(bar.Panel(1)->fontMetrics().horizontalAdvance(wide), bar.PanelTextRoom(1));
    EXPECT_LE(bar.Panel(1)->sizeHint().width(), bar.Panel(1)->width());
    EXPECT_EQ(bar.PanelWidth(2), 0); // the stretching panel stays so

    // A short text fits as it is: the panel keeps its width, also after the long one.
    const int widened = bar.PanelWidth(1);
    // Widths only grow, which keeps the panels to the right from jumping as the pixel read-out
    // changes length.
    bar.SetPanelText(1, QStringLiteral("X: 1"));
    EXPECT_EQ(bar.PanelWidth(1), widened);
    bar.SetPanelText(0, QStringLiteral("X: 1"));
    EXPECT_EQ(bar.PanelWidth(0), 120);
}
