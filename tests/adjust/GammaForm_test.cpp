// The real Gamma dialog, offscreen, driven by its controls against a recording host.
#include "adjust/GammaForm.h"
#include "support/AdjustHost.h"
#include "view/KivSpin.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

// Checks that slider, spin box, live preview, OK, Cancel and Reset agree on one gamma value. SetUp
// fills the host's image with level 64, so a single screen byte tells which gamma was drawn last:
// 128 for 2, 16 for 0.5, 64 for the untouched image. Previews and the result of OK arrive through
// the event loop, so the tests poll with Until before they read them.
class GammaForm : public ::testing::Test {
protected:
    TTestHost Host;
    void SetUp() override {
        ASSERT_EQ(Host.Image.AllocateRGB(40, 30, 72, 72, 24), 0);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) Host.Image.SetPixel24(x, y, 64 * 0x010101u);
        Host.Image.UpdateBitmap();
    }
    // Serves the event loop until cond holds (a few seconds at most).
    template <class C> static bool Until(C cond) {
        for (int i = 0; i < 500 && !cond(); ++i) QTest::qWait(10);
        return cond();
    }
    // Screen rows hold blue, green, red, so byte 2 is the red of the first pixel.
    std::uint8_t ScreenRed() const { return Host.Image.ScreenBitmap.Row(10)[2]; }
};

TEST_F(GammaForm, TrackBarAndSpinFollowEachOtherAndPreviewLive) {
    TfrmGamma form(Host);
    form.show();
    // The slider holds ten times gamma: 20 is 2.00, and 64 becomes 255 x (64 / 255)^(1/2) =
    // 127.75, shown as 128.
    form.trkGamma->setValue(20);
    EXPECT_EQ(form.edtGamma->text(), "2.00");
    EXPECT_TRUE(Until([&] { return ScreenRed() == 128; }));
    form.edtGamma->SetValue(0.5L);
    EXPECT_EQ(form.trkGamma->value(), 5);
    EXPECT_TRUE(Until([&] { return ScreenRed() == 16; }));
    // The image itself is untouched until OK.
    EXPECT_EQ(Host.Image.GetPixel24(0, 0).Red, 64);
    form.btnCancel->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(ScreenRed(), 64);
    EXPECT_EQ(Host.Image.GetPixel24(0, 0).Red, 64);
    EXPECT_FALSE(Host.Undo.Enabled);
}

TEST_F(GammaForm, OKAppliesRecordsUndoAndClearsTheProgressPanel) {
    TfrmGamma form(Host);
    form.show();
    // With the preview off, the 128 read from the screen below has to come from OK.
    form.chkPreview->setChecked(false);
    form.trkGamma->setValue(20);
    form.btnOK->click();
    // The click returns before the work is done; Cancel is already disabled, and the dialog closes
    // later, from the event loop.
    EXPECT_FALSE(form.btnCancel->isEnabled());
    ASSERT_TRUE(Until([&] { return !form.isVisible(); }));
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(Host.Image.GetPixel24(5, 5), (TBGR{128, 128, 128}));
    EXPECT_EQ(ScreenRed(), 128);
    EXPECT_TRUE(Host.Undo.Enabled);
    ASSERT_FALSE(Host.ProgressTexts.empty());
    EXPECT_EQ(Host.ProgressTexts.back(), "");
    EXPECT_TRUE(form.btnOK->isEnabled()); // ready for the next showing
}

TEST_F(GammaForm, ResetPutsGammaBackToOneAndValuesPersistBetweenShowings) {
    TfrmGamma form(Host);
    form.show();
    form.trkGamma->setValue(33);
    form.btnCancel->click();
    form.show();
    EXPECT_EQ(form.trkGamma->value(), 33);
    form.btnReset->click();
    EXPECT_EQ(form.trkGamma->value(), 10);
    EXPECT_EQ(form.edtGamma->text(), "1.00");
    form.btnCancel->click();
}

} // namespace
