// The real Brightness and Contrast dialog, offscreen: driven by its controls against a recording
// host, and from the main window's Process menu on image files.
#include "adjust/BriConForm.h"
#include "app/MainWindowFixture.h"
#include "support/AdjustHost.h"
#include "view/DisplayModeForm.h"
#include "view/KivSpin.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

// Serves the event loop until cond holds (a few seconds at most).
template <class C> bool Until(C cond) {
    // At most 500 waits of 10 ms, about five seconds. qWait runs the event loop, so queued work
    // for this thread is served meanwhile; a last call to cond decides the result, which counts a
    // condition met during the final wait.
    for (int i = 0; i < 500 && !cond(); ++i)
        QTest::qWait(10);
    return cond();
}

class BriConForm : public ::testing::Test {
protected:
    TTestHost Host;
    void SetUp() override {
        // Levels 60 and 100 in equal parts: the mean level is 80.
        ASSERT_EQ(Host.Image.AllocateRGB(40, 30, 72, 72, 24), 0);
        // Multiplying by 0x010101 puts the level into all three bytes: 60 becomes 0x3C3C3C.
        // Columns 0 to 19 are dark, 20 to 39 light.
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                Host.Image.SetPixel24(x, y, (x < 20 ? 60 : 100) * 0x010101u);
        Host.Image.UpdateBitmap();
    }
    // Screen red of a pixel at level 60 and one at level 100.
    std::uint8_t Dark() const { return Host.Image.ScreenBitmap.Row(10)[3 * 5 + 2]; }
    // Pixels take three bytes with red last, so column 30 has its red at byte 92 and Dark's column
    // 5 at byte 17.
    std::uint8_t Light() const { return Host.Image.ScreenBitmap.Row(10)[3 * 30 + 2]; }
};

TEST_F(BriConForm, ControlsFollowEachOtherAndTheDisplayFollowsThem) {
    TfrmBriCon form(Host);
    form.show();
    form.trkBri->setValue(20);
    EXPECT_EQ(form.edtBri->text(), "20");
    // A brightness of 20 adds a fifth of 255, which is 51: 60 and 100 become 111 and 151. The
    // preview arrives later, hence the polling.
    EXPECT_TRUE(Until([&] { return Dark() == 111 && Light() == 151; }));
    form.edtCon->SetValue(-100); // flat at the mean, 80 + 51
    EXPECT_EQ(form.trkCon->value(), -100);
    EXPECT_TRUE(Until([&] { return Dark() == 131 && Light() == 131; }));
    form.trkCon->setValue(100); // g = 11: 80 + 20 x 11 + 51 clips, 80 - 220 + 51 too
    EXPECT_EQ(form.edtCon->text(), "100");
    EXPECT_TRUE(Until([&] { return Dark() == 0 && Light() == 255; }));
    form.edtBri->SetValue(-7.4L);
    EXPECT_EQ(form.trkBri->value(), -7);
    // Only OK touches the pixels; Cancel draws them as they are.
    EXPECT_EQ(Host.Image.GetPixel24(5, 5).Red, 60);
    form.btnCancel->click();
    // Nothing is polled from here on: the dialog must be hidden and the screen redrawn before
    // click returns.
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(Dark(), 60);
    EXPECT_EQ(Light(), 100);
    EXPECT_FALSE(Host.Undo.Enabled);
}

TEST_F(BriConForm, OKWithoutPreviewAppliesTheControlsAndClearsTheProgressPanel) {
    TfrmBriCon form(Host);
    form.show();
    form.chkPreview->setChecked(false);
    form.trkCon->setValue(-25); // g = 0.5
    form.btnOK->click();
    // The click only starts the work; the dialog hides once the pixels are written back, so they
    // are read after this wait.
    ASSERT_TRUE(Until([&] { return !form.isVisible(); }));
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // Half the distance from the mean of 80 remains: 60 gives 80 - 10 = 70, 100 gives 80 + 10 =
    // 90.
    EXPECT_EQ(Host.Image.GetPixel24(5, 5), (TBGR{70, 70, 70}));
    EXPECT_EQ(Host.Image.GetPixel24(30, 5), (TBGR{90, 90, 90}));
    EXPECT_EQ(Dark(), 70);
    EXPECT_TRUE(Host.Undo.Enabled);
    ASSERT_FALSE(Host.ProgressTexts.empty());
    EXPECT_EQ(Host.ProgressTexts.front(), "0%");
    EXPECT_EQ(Host.ProgressTexts.back(), "");
    EXPECT_TRUE(form.btnOK->isEnabled()); // ready for the next showing
    EXPECT_TRUE(form.grpBriCon->isEnabled());
}

TEST_F(BriConForm, ResetPutsBothBackToZeroAndValuesPersistBetweenShowings) {
    TfrmBriCon form(Host);
    form.show();
    form.trkBri->setValue(33);
    form.trkCon->setValue(-12);
    form.btnCancel->click();
    // The same form object is shown again, so what Cancel left in the controls is still there.
    form.show();
    EXPECT_EQ(form.trkBri->value(), 33);
    EXPECT_EQ(form.edtCon->text(), "-12");
    EXPECT_TRUE(Until([&] { return Dark() != 60; })); // showing renders the kept values
    form.btnReset->click();
    EXPECT_EQ(form.trkBri->value(), 0);
    EXPECT_EQ(form.edtBri->text(), "0");
    EXPECT_EQ(form.trkCon->value(), 0);
    // Zero in both controls maps each level to itself, which brings 60 and 100 back.
    EXPECT_TRUE(Until([&] { return Dark() == 60 && Light() == 100; }));
    form.btnCancel->click();
}

class MainBriCon : public MainWindowTest {
protected:
    std::vector<std::uint8_t> Screen() const {
        // The bytes are copied out, stride times height of them, so a later comparison does not
        // follow the live screen.
        const TScreenBitmap& s = Window->Image()->ScreenBitmap;
        return {s.Bits(), s.Bits() + static_cast<std::size_t>(s.Stride()) * s.Height()};
    }
};

TEST_F(MainBriCon, OKFromTheMenuRewritesPixelsAndUndoRestoresThemExactly) {
    TfrmMain& w = OpenKind(TKindFile::RGB48, "colour.tif");
    std::vector<TRGB16> before;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
            before.push_back(w.Image()->GetPixel48(x, y));
    // Set up before the trigger, which does not return while the dialog is open; the callback
    // drives the form from inside that modal loop.
    WhenShown<TfrmBriCon>([](TfrmBriCon* form) {
        form->trkBri->setValue(-15);
        form->trkCon->setValue(30);
        form->btnOK->click();
    });
    w.Action("acnProcessBriCon")->trigger(); // modal until the pixels are rewritten
    EXPECT_EQ(w.ProcessDialog("acnProcessBriCon")->result(), QDialog::Accepted);
    EXPECT_NE(w.Image()->GetPixel48(5, 7), before[7 * 24 + 5]);
    EXPECT_EQ(Panel(spProgress), "");
    ASSERT_TRUE(w.Action("acnEditUndo")->isEnabled());
    w.Action("acnEditUndo")->trigger();
    // Mismatches are counted, so a bad undo gives one failure with the number of wrong pixels
    // instead of up to 384 failures.
    int wrong = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
            wrong += w.Image()->GetPixel48(x, y) != before[y * 24 + x];
    EXPECT_EQ(wrong, 0);
}

TEST_F(MainBriCon, CancelRedrawsTheDisplayFromTheUnchangedPixels) {
    TfrmMain& w = OpenKind(TKindFile::Grey16, "grey.tif");
    const std::vector<std::uint8_t> shown = Screen();
    const std::uint16_t sample = w.Image()->GetGrey16(3, 3);
    bool previewed = false;
    WhenShown<TfrmBriCon>([&](TfrmBriCon* form) {
        form->trkBri->setValue(40);
        // The outcome is stored here and checked after the trigger, so a preview that never comes
        // still reaches the Cancel click that ends the modal loop.
        previewed = Until([&] { return Screen() != shown; });
        form->btnCancel->click();
    });
    w.Action("acnProcessBriCon")->trigger();
    EXPECT_TRUE(previewed);
    EXPECT_EQ(w.ProcessDialog("acnProcessBriCon")->result(), QDialog::Rejected);
    EXPECT_EQ(Screen(), shown);
    EXPECT_EQ(w.Image()->GetGrey16(3, 3), sample);
    EXPECT_FALSE(w.Action("acnEditUndo")->isEnabled());
}

TEST_F(MainBriCon, OKOnAGreyImageStretchesItAndShowsMinAndMax) {
    TfrmMain& w = OpenKind(TKindFile::Grey16, "grey.tif");
    // Starting from another mode gives the final check for dmMinMax its meaning: OK itself has to
    // switch it.
    w.frmDisplayMode->cmbMode->setCurrentIndex(TfrmDisplayMode::dmUserDefined);
    WhenShown<TfrmBriCon>([](TfrmBriCon* form) {
        // Both controls are at 0, so the stretch to 0 and 65535 below does not come from a
        // brightness or contrast setting.
        form->trkBri->setValue(0);
        form->trkCon->setValue(0);
        form->btnOK->click();
    });
    w.Action("acnProcessBriCon")->trigger();
    EXPECT_EQ(w.Image()->DataMin, 0);
    EXPECT_EQ(w.Image()->DataMax, 65535);
    EXPECT_EQ(w.Image()->DisplayMax, 65535);
    EXPECT_EQ(w.frmDisplayMode->cmbMode->currentIndex(), TfrmDisplayMode::dmMinMax);
}

} // namespace
