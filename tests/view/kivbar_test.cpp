#include "view/kivbar.h"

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

    bar.SetPanelCount(2);
    EXPECT_EQ(bar.PanelCount(), 2);
    EXPECT_EQ(bar.PanelText(1), "100 %");
    EXPECT_THROW(bar.PanelText(2), std::out_of_range);
}
