// The deconvolution dialogs from the menu: their controls, a preview of the block, OK applying
// with Undo, and Cancel during a run stopping it with the image and Undo unchanged.
#include "app/MainWindowFixture.h"
#include "app/main.h"
#include "deconv/DeconvForm.h"
#include "view/KivSpin.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// Opens each deconvolution dialog through its menu action and works its controls as a user would.
// WhenShown must be given its callback before the action is triggered, because trigger returns
// only after the dialog has closed; the callback runs while it is open. Results are judged
// afterwards by comparing Pixels() snapshots and the state of Undo.
class DeconvFormTest : public MainWindowTest {
protected:
    std::vector<double> Pixels() const {
        const TFImage& image = *Window->Image();
        std::vector<double> out;
        for (int y = 0; y < image.Height; ++y)
            for (int x = 0; x < image.Width; ++x) {
                TRGB16 c;
                image.GetRGB(x, y, c);
                // Packs a colour pixel into one number so that images compare as plain vectors.
                // With 8-bit channels no two colours share a value: (1, 2, 3) gives 1 + 512 +
                // 196608 = 197121.
                out.push_back(image.IsGrey ? image.GetValue(x, y)
                                           : c.Red + 256.0 * c.Green + 65536.0 * c.Blue);
            }
        return out;
    }
};

TEST_F(DeconvFormTest, LucyRichardsonPreviewsAndApplies) {
    TfrmMain& w = OpenKind(TKindFile::Grey16, "grey.tif");
    const auto before = Pixels();
    std::vector<bool> wingEnabled;
    QImage shownBefore, shownAfter;
    WhenShown<TfrmLucyRichardson>([&](TfrmLucyRichardson* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Lucy Richardson Deconvolution"));
        // Item 3 is chosen twice, so the wing control must come back after being disabled, and the
        // last click leaves the Gaussian selected for the run.
        for (int item : {3, 1, 3, 0}) {
            d->radPSF[item]->click();
            wingEnabled.push_back(d->Kurtosis.Track->isEnabled());
        }
        d->chkAggressive->click();
        EXPECT_EQ(d->Iterations.Track->maximum(), 1000);
        d->chkAggressive->click();
        EXPECT_EQ(d->Iterations.Track->maximum(), 100);
        // The slider counts tenths: 15 is the sigma of 1.5 expected in Params() below.
        d->Sigma.Track->setValue(15);
        d->Iterations.Spin->setText(QStringLiteral("7"));
        EXPECT_EQ(d->Iterations.Track->value(), 7);
        EXPECT_EQ(d->Params().PSF, (TPSFParams{TPSFKind::Gaussian, 1.5f, 2.5f}));
        EXPECT_EQ(d->Params().Iterations, 7);

        shownBefore = d->Image1->pixmap().toImage();
        d->btnPreview->click();
        EXPECT_FALSE(d->btnOK->isEnabled());
        // Waiting this way keeps Qt's events flowing, so the end of the run can reach the dialog;
        // Preview being enabled again marks it.
        ASSERT_TRUE(QTest::qWaitFor([d] { return d->btnPreview->isEnabled(); }, 10000));
        EXPECT_EQ(d->lblStatus->text(), QStringLiteral("Idle"));
        EXPECT_EQ(d->ProgressBar->value(), 0);
        shownAfter = d->Image1->pixmap().toImage();
        EXPECT_EQ(Pixels(), before); // a preview leaves the image alone
        d->btnOK->click();
    });
    w.Action("acnProcessLucyRichardson")->trigger();
    EXPECT_EQ(wingEnabled, (std::vector<bool>{true, false, true, false}));
    EXPECT_NE(shownAfter, shownBefore);
    EXPECT_EQ(w.ProcessDialog("acnProcessLucyRichardson")->result(), QDialog::Accepted);
    EXPECT_NE(Pixels(), before);
    ASSERT_TRUE(w.Action("acnEditUndo")->isEnabled());
    w.Action("acnEditUndo")->trigger();
    EXPECT_EQ(Pixels(), before);
}

// Cancel while the run goes: the close box is refused meanwhile, the dialog closes once the run
// has stopped, and neither the image nor Undo has changed.
TEST_F(DeconvFormTest, CancelDuringARunLeavesTheImage) {
    for (const char* action : {"acnProcessVanCittert", "acnProcessMaxExt"}) {
        SCOPED_TRACE(action);
        TfrmMain& w = OpenKind(TKindFile::RGB24, "colour.png");
        const auto before = Pixels();
        bool closeRefused = false;
        WhenShown<TfrmDeconvolution>([&](TfrmDeconvolution* d) {
            // The run must still be going when the close and Cancel below arrive, hence the many
            // iterations.
            d->Iterations.Spin->setText(QStringLiteral("60"));
            d->btnOK->click();
            d->close();
            // Noted before Cancel is pressed, as after that the dialog is allowed to close.
            closeRefused = d->isVisible();
            d->btnCancel->click();
            EXPECT_EQ(d->lblStatus->text(), QStringLiteral("Stopping - please wait..."));
            EXPECT_FALSE(d->btnCancel->isEnabled());
        });
        w.Action(action)->trigger();
        EXPECT_TRUE(closeRefused);
        EXPECT_EQ(w.ProcessDialog(action)->result(), QDialog::Rejected);
        EXPECT_EQ(Pixels(), before);
        EXPECT_FALSE(w.Action("acnEditUndo")->isEnabled());
        // Each action starts with a new window, so Undo left from one case cannot affect the next.
        CloseWindow();
    }
}

} // namespace
