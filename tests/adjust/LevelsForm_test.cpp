// The real Levels dialog, offscreen, driven by its controls: ranges and histogram at showing, the
// edits and thumbs following each other, Reset, Cancel, and OK from the main window with Undo.
#include "adjust/LevelsForm.h"
#include "app/MainWindowFixture.h"
#include "support/AdjustHost.h"
#include "view/KivSpin.h"
#include "view/KivTrackBar.h"

#include <QAction>
#include <QAreaSeries>
#include <QCheckBox>
#include <QComboBox>
#include <QLogValueAxis>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

// Opens the dialog on small images with known counts and checks the path from controls to preview
// to written-back pixels. MakeColour and MakeGrey prepare the host's image before the form is
// shown, because showing reads its range and histogram. ExpectAtEnds describes the neutral state,
// in which OK must change nothing. Work started by the controls finishes in the event loop, hence
// Until and PressOK. The last test goes through the main window and its Undo instead of a bare
// host.
class LevelsForm : public ::testing::Test {
protected:
    TTestHost Host;
    // 40 x 30 pixels of (64, 64, 200) but one of (5, 64, 200).
    void MakeColour(int bpp) {
        ASSERT_EQ(Host.Image.AllocateRGB(40, 30, 72, 72, bpp), 0);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                // The single pixel with red 5 gives the histogram a bar that is a third of a pixel
                // high, the smallest a mean of three channels can hold.
                const std::uint16_t r = x == 0 && y == 0 ? 5 : 64;
                if (bpp == 24)
                    Host.Image.SetPixel24(x, y, r << 16 | 64 << 8 | 200);
                else
                    Host.Image.SetPixel48(x, y, {std::uint16_t(r * 257), 64 * 257, 200 * 257});
            }
        Host.Image.UpdateBitmap();
    }
    // One row of grey samples, 16-bit or float.
    void MakeGrey(const std::vector<float>& samples, int bpp) {
        ASSERT_EQ(Host.Image.AllocateGrey(static_cast<int>(samples.size()), 1, 72, 72, bpp), 0);
        for (std::size_t x = 0; x < samples.size(); ++x) {
            if (bpp == 16)
                Host.Image.SetGrey16(static_cast<int>(x), 0, static_cast<int>(samples[x]));
            else
                Host.Image.SetGrey32(static_cast<int>(x), 0, samples[x]);
        }
        // Grey needs its range before the screen bitmap is made from it.
        Host.Image.ComputeDisplayRange();
        Host.Image.UpdateBitmap();
    }
    // Serves the event loop until cond holds (a few seconds at most).
    template <class C> static bool Until(C cond) {
        for (int i = 0; i < 500 && !cond(); ++i)
            QTest::qWait(10);
        return cond();
    }
    // The bars are compared as exact numbers and the edits as text, since the edits show rounded
    // values while the bars keep the full ones.
    static void ExpectAtEnds(const TfrmLevels& form, double low, double high, const QString& lo,
                             const QString& hi) {
        for (const TKivTrackBar* bar : {form.trkInLevels, form.trkOutLevels}) {
            EXPECT_EQ(bar->Min(), low);
            EXPECT_EQ(bar->Max(), high);
            EXPECT_EQ(bar->Position1(), low);
            EXPECT_EQ(bar->Position2(), high);
        }
        EXPECT_EQ(form.edtInMin->text(), lo);
        EXPECT_EQ(form.edtOutMin->text(), lo);
        EXPECT_EQ(form.edtInMax->text(), hi);
        EXPECT_EQ(form.edtOutMax->text(), hi);
    }
    // OK, then wait for the dialog to close.
    static void PressOK(TfrmLevels& form) {
        // The click starts the work and the dialog closes once it is done, so the result is read
        // after the wait.
        form.btnOK->click();
        ASSERT_TRUE(Until([&] { return !form.isVisible(); }));
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
};

TEST_F(LevelsForm, ColourShowsTheKindsRangeAndTheMeanHistogramAndOKChangesNothing) {
    for (int bpp : {24, 48}) {
        MakeColour(bpp);
        const double top = bpp == 24 ? 255 : 65535;
        TfrmLevels form(Host);
        form.cmbChannel->setCurrentIndex(2);
        form.show();
        // Input and output ranges both cover the whole kind, so the mapping is the identity and OK
        // below has to leave the pixels as they were.
        ExpectAtEnds(form, 0, top, "0", bpp == 24 ? "255" : "65535");
        EXPECT_TRUE(form.cmbChannel->isEnabled());
        EXPECT_EQ(form.cmbChannel->currentIndex(), 2); // the channel persists
        // Bin 64 holds 1199 red and 1200 green pixels, bin 200 all blue ones, bin 5 one red.
        EXPECT_DOUBLE_EQ(form.BarHeight(64), (1199.0 + 1200) / 3);
        EXPECT_DOUBLE_EQ(form.BarHeight(200), 400);
        EXPECT_DOUBLE_EQ(form.BarHeight(5), 1.0 / 3);
        EXPECT_EQ(form.BarHeight(0), 0);
        // On the log axis the third still shows above the empty bins.
        form.chkLog->setChecked(true);
        // The axis type is checked as well as the heights, because BarHeight gives the same
        // numbers on both axes.
        EXPECT_TRUE(qobject_cast<QLogValueAxis*>(form.Series1->attachedAxes().back()));
        EXPECT_DOUBLE_EQ(form.BarHeight(5), 1.0 / 3);
        EXPECT_EQ(form.BarHeight(0), 0);
        form.chkLog->setChecked(false);
        PressOK(form);
        if (bpp == 24) {
            EXPECT_EQ(Host.Image.GetPixel24(0, 0), (TBGR{200, 64, 5}));
            EXPECT_EQ(Host.Image.GetPixel24(1, 0), (TBGR{200, 64, 64}));
        } else {
            EXPECT_EQ(Host.Image.GetPixel48(0, 0), (TRGB16{5 * 257, 64 * 257, 200 * 257}));
            EXPECT_EQ(Host.Image.GetPixel48(1, 0), (TRGB16{64 * 257, 64 * 257, 200 * 257}));
        }
    }
}

TEST_F(LevelsForm, GreyShowsItsDataRangeWithTheChannelFixedAndOKKeepsEveryValue) {
    // Float samples whose extremes have more than the edits' two decimals.
    MakeGrey({0.125f, 3.14159f, 500, 1000.123f}, 32);
    TfrmLevels form(Host);
    form.cmbChannel->setCurrentIndex(3);
    form.show();
    // The image holds the float nearest to 1000.123, so the expected end is that float widened,
    // not the double 1000.123.
    const double high = static_cast<double>(1000.123f);
    ExpectAtEnds(form, 0.125, high, "0.13", "1000.12");
    // Grey has no channels to choose from: the index 3 set above goes back to 0 and the box is
    // disabled.
    EXPECT_EQ(form.cmbChannel->currentIndex(), 0);
    EXPECT_FALSE(form.cmbChannel->isEnabled());
    // Bins of round(v x 255 / maximum): 3.14159 falls in bin 1, 500 in bin 127.
    EXPECT_EQ(form.BarHeight(1), 1);
    EXPECT_EQ(form.BarHeight(127), 1);
    EXPECT_EQ(form.BarHeight(255), 1);
    EXPECT_EQ(form.BarHeight(2), 0);
    PressOK(form);
    // Levels taken from the edit texts, 0.13 and 1000.12, would shift these samples; equality
    // shows that the full values were used.
    EXPECT_EQ(Host.Image.GetGrey32(0, 0), 0.125f);
    EXPECT_EQ(Host.Image.GetGrey32(1, 0), 3.14159f);
    EXPECT_EQ(Host.Image.GetGrey32(3, 0), 1000.123f);
}

TEST_F(LevelsForm, EditsMoveThumbsThumbsFillEditsAndResetGoesBackToTheEnds) {
    MakeColour(24);
    TfrmLevels form(Host);
    form.show();
    // The drag below depends on the bar's real width and thumb position, so the window has to be
    // on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.edtInMin->SetValue(50);
    form.edtOutMax->SetValue(200);
    EXPECT_EQ(form.trkInLevels->Position1(), 50);
    EXPECT_EQ(form.trkOutLevels->Position2(), 200);
    // 64 of 50..255 onto 0..200 is shown as round(200 x 14 / 205) = 14.
    EXPECT_TRUE(Until([&] { return Host.Image.ScreenBitmap.Row(10)[2] == 14; }));

    // Dragging the output white thumb to the middle fills its edit with a whole number there.
    TKivTrackBar* bar = form.trkOutLevels;
    // repaint draws at once instead of leaving it to the event loop, so the thumb position is read
    // after a paint.
    bar->repaint();
    const int from = 10 + bar->ThumbOffset2();
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(from, 8));
    // The thumb is led left in steps of 4 pixels, as a real drag would, and let go at the middle
    // of the bar.
    for (int x = from - 4; x > bar->width() / 2; x -= 4)
        QTest::mouseMove(bar, QPoint(x, 8));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, 8));
    const double white = form.edtOutMax->Value();
    // The middle of 0..255 is about 127; the wide bounds leave room for the bar's margins and the
    // thumb's width.
    EXPECT_GT(white, 100);
    EXPECT_LT(white, 160);
    EXPECT_EQ(white, std::nearbyint(white));
    EXPECT_EQ(bar->Position2(), white);

    form.btnReset->click();
    ExpectAtEnds(form, 0, 255, "0", "255");
    // Back at the ends the mapping is the identity, so the preview has to show the original 64
    // again.
    EXPECT_TRUE(Until([&] { return Host.Image.ScreenBitmap.Row(10)[2] == 64; }));
    form.btnCancel->click();
}

TEST_F(LevelsForm, CancelLeavesTheImageAndItsDisplay) {
    MakeColour(24);
    TfrmLevels form(Host);
    form.show();
    form.cmbChannel->setCurrentIndex(1);
    form.edtInMax->SetValue(128);
    // Input 0..128 is spread over 0..255, so 64 becomes 64 x 255 / 128 = 127.5, shown as 128.
    EXPECT_TRUE(Until([&] { return Host.Image.ScreenBitmap.Row(10)[2] == 128; }));
    form.btnCancel->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(Host.Image.ScreenBitmap.Row(10)[2], 64);
    EXPECT_EQ(Host.Image.GetPixel24(3, 3), (TBGR{200, 64, 64}));
    EXPECT_FALSE(Host.Undo.Enabled);
}

class LevelsFromMainWindow : public MainWindowTest {};

TEST_F(LevelsFromMainWindow, OKAppliesThenUndoRestores) {
    TfrmMain& w = NewWindow();
    const std::string file = Files.File("colour.png");
    MakeImageFile(TKindFile::RGB24, file, 24, 16);
    w.OpenImage(file);
    const TBGR before = w.Image()->GetPixel24(5, 7);
    // The actions are registered before the trigger, because trigger does not return while the
    // modal dialog is open.
    WhenShown<TfrmLevels>([](TfrmLevels* levels) {
        levels->edtInMin->SetValue(50);
        levels->edtInMax->SetValue(200);
        levels->btnOK->click();
    });
    w.Action("acnProcessLevels")->trigger(); // modal until the result is written back
    EXPECT_EQ(w.ProcessDialog("acnProcessLevels")->result(), QDialog::Accepted);
    // The expected level is worked out here on its own: 100 gives 50 x 255 / 150 = 85, anything up
    // to 50 gives 0, and anything from 200 gives 255.
    auto mapped = [](int v) {
        const double m = (v - 50) * 255.0 / 150;
        return static_cast<int>(std::nearbyint(std::clamp(m, 0.0, 255.0)));
    };
    const TBGR after = w.Image()->GetPixel24(5, 7);
    EXPECT_EQ(after.Red, mapped(before.Red));
    EXPECT_EQ(after.Blue, mapped(before.Blue));
    EXPECT_TRUE(w.Action("acnEditUndo")->isEnabled());
    w.Action("acnEditUndo")->trigger();
    EXPECT_EQ(w.Image()->GetPixel24(5, 7), before);
}

} // namespace
