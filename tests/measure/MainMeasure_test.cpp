// The measuring commands of the main window: Statistics (F5) adds the current image's lines and
// shows the tool window; Histogram (F6) fills the chart and shows it modally.
#include "app/MainWindowFixture.h"
#include "measure/HistogramForm.h"
#include "measure/StatisticsForm.h"

#include <QAction>
#include <QChart>
#include <QTreeWidget>

using namespace qv;
using namespace qv::test;

namespace {
// Nothing is added to the shared main window fixture; the class only gives these tests a suite
// name of their own.
class MainMeasureTest : public MainWindowTest {};
} // namespace

TEST_F(MainMeasureTest, StatisticsCommandAddsTheImagesLinesAndShowsTheWindow) {
    TfrmMain& w = NewWindow();
    // The tool window is already a child of the main window before the command runs, hidden, so it
    // can be found by name and watched through both triggers.
    auto* statistics = w.findChild<TfrmStatistics*>("frmStatistics");
    ASSERT_NE(statistics, nullptr);
    EXPECT_FALSE(statistics->isVisible());
    EXPECT_EQ(w.Action("acnImageStatistics")->shortcut(), QKeySequence(Qt::Key_F5));

    const std::string grey = Files.File("grey.tif"), colour = Files.File("colour.tif");
    MakeImageFile(TKindFile::Grey16, grey, 24, 16);
    MakeImageFile(TKindFile::RGB48, colour, 8, 4);
    w.OpenImage(grey);
    w.Action("acnImageStatistics")->trigger();
    EXPECT_TRUE(statistics->isVisible());
    w.OpenImage(colour);
    w.Action("acnImageStatistics")->trigger();
    // Lines accumulate over the two triggers: one for the grey image and three for the colour one,
    // 1 + 3 = 4. The colour image's last channel, B, is therefore at index 3.
    const TReport lines = statistics->Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0][0], "grey.tif");
    EXPECT_EQ(lines[0][2], "24 x 16");
    EXPECT_EQ(lines[3][0], "colour.tif");
    EXPECT_EQ(lines[3][1], "B");
    // The depth column gives the bits of the whole pixel, 48, even on the line of a single
    // channel.
    EXPECT_EQ(lines[3][3], "48");
    EXPECT_TRUE(Messages.Messages().empty());
}

TEST_F(MainMeasureTest, HistogramCommandFillsTheChartAndShowsItModally) {
    TfrmMain& w = NewWindow();
    const std::string grey = Files.File("frame.tif");
    MakeImageFile(TKindFile::Grey16, grey, 24, 16);
    w.OpenImage(grey);
    EXPECT_EQ(w.Action("acnImageHistogram")->shortcut(), QKeySequence(Qt::Key_F6));
    QString caption;
    bool modal = false;
    // This must be set up before the trigger: a modal window can hold the trigger in its own event
    // loop until it is closed, so the caption and the modal state are read, and the window
    // dismissed, from inside the callback.
    WhenShown<TfrmHistogram>([&](TfrmHistogram* histogram) {
        caption = histogram->windowTitle();
        modal = histogram->isModal() || QApplication::activeModalWidget() == histogram;
        histogram->reject();
    });
    w.Action("acnImageHistogram")->trigger();
    // Rejecting the dialog closes it without destroying it, so its chart and bins can still be
    // read after the command has returned.
    auto* histogram = w.findChild<TfrmHistogram*>("frmHistogram");
    ASSERT_NE(histogram, nullptr);
    EXPECT_EQ(caption, "Histogram - frame.tif");
    EXPECT_TRUE(modal);
    EXPECT_EQ(histogram->Chart()->title(), "Histogram - frame.tif");
    // The samples have 16 bits, yet the chart has 256 bins, not one for each of the 65536 possible
    // values.
    EXPECT_EQ(histogram->Bins(1).size(), 256);
}
