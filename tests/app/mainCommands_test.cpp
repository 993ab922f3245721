// The first commands of each shape from the main window's menus, through their real dialogs:
// histogram equalisation (a set-up read from the pixels), the median filter (a neighbourhood),
// resize and rotate (a new size), the frequency filters (whole planes) and wavelet sharpening
// (layers decomposed as the dialog opens); each applies, and Undo brings the image back whole.
#include "MainWindowFixture.h"
#include "adjust/HistEqForm.h"
#include "app/ProcessCommands.h"
#include "core/ThreadHelper.h"
#include "filters/FFTFilterForm.h"
#include "filters/HomFilterForm.h"
#include "filters/MedianFilterForm.h"
#include "geometry/ResizeForm.h"
#include "geometry/RotateForm.h"
#include "view/KivSpin.h"
#include "wavelets/WaveletSharpenForm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>

using namespace qv;
using namespace qv::test;

namespace {

// The tests take a Snapshot, run a command through its dialog, and hand the same Snapshot to
// UndoRestores.
class MainCommandsTest : public MainWindowTest {
protected:
    // Every pixel as the image stores it, with the size.
    std::vector<std::uint32_t> Snapshot() const {
        const TFImage& image = *Window->Image();
        // The size leads the list because pixels alone would not show a change of shape: 24 by 16
        // and 16 by 24 both have 384 of them.
        std::vector<std::uint32_t> out{static_cast<std::uint32_t>(image.Width),
                                       static_cast<std::uint32_t>(image.Height)};
        for (int y = 0; y < image.Height; ++y)
            for (int x = 0; x < image.Width; ++x) {
                TRGB16 c;
                image.GetRGB(x, y, c);
                // The shifts bind tighter than ^, so red 1, green 2, blue 3 gives 1 ^ 512 ^ 196608
                // = 197121.
                out.push_back(image.IsGrey ? static_cast<std::uint32_t>(image.GetValue(x, y))
                                           : c.Red ^ c.Green << 8 ^ c.Blue << 16);
            }
        return out;
    }
    void UndoRestores(const std::vector<std::uint32_t>& before) {
        // Triggering a disabled action does nothing, so this is checked first to tell a missing
        // Undo step from one that restores the wrong pixels.
        ASSERT_TRUE(Window->Action("acnEditUndo")->isEnabled());
        Window->Action("acnEditUndo")->trigger();
        EXPECT_EQ(Snapshot(), before);
    }
};

TEST_F(MainCommandsTest, MedianFromTheMenuKeepsTheSizeOddAndApplies) {
    TfrmMain& w = OpenKind(TKindFile::Grey16, "grey.tif");
    const auto before = Snapshot();
    int typedSize = 0;
    WhenShown<TfrmMedianFilter>([&](TfrmMedianFilter* d) {
        d->radMean->setChecked(true);
        d->edtSize->setText(QStringLiteral("4"));
        // Read back before OK is clicked: the typed 4 has already become 5 in the edit itself, not
        // just in the applied filter.
        typedSize = static_cast<int>(d->edtSize->Value());
        d->btnOK->click();
    });
    w.Action("acnProcessMedian")->trigger();
    EXPECT_EQ(typedSize, 5);
    EXPECT_EQ(w.ProcessDialog("acnProcessMedian")->result(), QDialog::Accepted);
    EXPECT_NE(Snapshot(), before);
    // The progress panel must be empty again once the command has ended.
    EXPECT_EQ(Panel(spProgress), "");
    UndoRestores(before);
}

// The order belongs to the Butterworth types, the emphasis to the highpass types.
TEST_F(MainCommandsTest, FFTFilterEnablesItsSettingsByTypeAndApplies) {
    TfrmMain& w = OpenKind(TKindFile::Grey16, "grey.tif");
    const auto before = Snapshot();
    std::vector<std::pair<bool, bool>> enabled; // order, emphasis
    WhenShown<TfrmFFTFilter>([&](TfrmFFTFilter* d) {
        // The items are clicked in the order 3, 0, 1, 2, and the pairs expected below stand in
        // that same order: 3 enables both settings, 0 neither, 1 the order alone, 2 the emphasis
        // alone.
        for (const int item : {3, 0, 1, 2}) {
            d->radType[item]->click();
            enabled.emplace_back(d->Order.Track->isEnabled(), d->HFE.Spin->isEnabled());
        }
        d->Size.Spin->setText(QStringLiteral("80"));
        // The slider counts tenths, so a typed 80 puts it at 800.
        EXPECT_EQ(d->Size.Track->value(), 800);
        // The loop ended on item 2, so the Butterworth lowpass is chosen again before the
        // parameters are read.
        d->radType[1]->click();
        EXPECT_EQ(d->Params(), (TFFTFilterParams{ButterworthLowpass, 80, 1, 1}));
        d->btnOK->click();
    });
    w.Action("acnProcessFFTFilter")->trigger();
    EXPECT_EQ(enabled, (std::vector<std::pair<bool, bool>>{
                           {true, true}, {false, false}, {true, false}, {false, true}}));
    EXPECT_EQ(w.ProcessDialog("acnProcessFFTFilter")->result(), QDialog::Accepted);
    EXPECT_NE(Snapshot(), before);
    UndoRestores(before);
}

TEST_F(MainCommandsTest, HomomorphicFilterOffersTheColourChoiceForColourImagesAndApplies) {
    TfrmMain& w = OpenKind(TKindFile::RGB24, "colour.png");
    const auto before = Snapshot();
    WhenShown<TfrmHomomorphicFilter>([&](TfrmHomomorphicFilter* d) {
        EXPECT_TRUE(d->grpColorType->isEnabled());
        d->radLuminance->click();
        // This slider counts hundredths: 500 is a radius of 5. The false in the expected
        // parameters comes from the luminance button clicked above.
        d->Radius.Track->setValue(500);
        EXPECT_EQ(d->Params(), (THomFilterParams{5, false}));
        d->btnOK->click();
    });
    w.Action("acnProcessHomFilter")->trigger();
    EXPECT_NE(Snapshot(), before);
    UndoRestores(before);

    OpenKind(TKindFile::Grey16, "grey.tif");
    // Starts as true, so the false expected at the end can come from nowhere but the dialog's own
    // state.
    bool colourChoice = true;
    WhenShown<TfrmHomomorphicFilter>([&](TfrmHomomorphicFilter* d) {
        colourChoice = d->grpColorType->isEnabled();
        d->btnCancel->click();
    });
    // Goes through Window, the fixture's current window, because w was bound by the earlier
    // OpenKind and not by the one for the grey image.
    Window->Action("acnProcessHomFilter")->trigger();
    EXPECT_FALSE(colourChoice);
}

// Once the layers are there (the progress window has gone), raising the finest weight
// sharpens.
TEST_F(MainCommandsTest, WaveletSharpenDecomposesAsItOpensAndApplies) {
    TfrmMain& w = OpenKind(TKindFile::RGB24, "colour.png");
    const auto before = Snapshot();
    // A polling timer is used because the dialog being visible is not enough here: its layers must
    // be ready as well.
    auto* timer = new QTimer;
    timer->setInterval(10);
    // The timer pointer is captured by value, since the lambda needs it on each tick; the test's
    // other locals stay alive because the dialog is answered before trigger() returns.
    QObject::connect(timer, &QTimer::timeout, [&, timer] {
        auto* d = VisibleTopLevel<TfrmWaveletSharpen>();
        if (!d || !d->Params().Layers || VisibleTopLevel<TfrmPreCalc>()) return;
        // Stopped before the settings are touched, so no further tick can answer the dialog a
        // second time. It is deleted later because this code runs inside the timer's own signal.
        timer->stop();
        timer->deleteLater();
        d->Scale[0].Spin->setText(QStringLiteral("200"));
        EXPECT_EQ(d->Params().Weights, (std::array<float, 5>{200, 1, 1, 1, 1}));
        d->btnOK->click();
    });
    // Must run before the trigger, which does not return until the dialog has been answered.
    timer->start();
    w.Action("acnProcessWavelet")->trigger();
    EXPECT_EQ(w.ProcessDialog("acnProcessWavelet")->result(), QDialog::Accepted);
    EXPECT_NE(Snapshot(), before);
    UndoRestores(before);
}

TEST_F(MainCommandsTest, HistogramEqualizationFromTheMenuApplies) {
    TfrmMain& w = OpenKind(TKindFile::RGB24, "colour.png");
    const auto before = Snapshot();
    WhenShown<TfrmHistEq>([&](TfrmHistEq* d) {
        // This dialog must not make OK its default button, and it shows no Reset.
        EXPECT_FALSE(d->btnOK->isDefault());
        EXPECT_FALSE(d->btnReset->isVisible());
        d->btnOK->click();
    });
    w.Action("acnProcessHistEq")->trigger();
    EXPECT_NE(Snapshot(), before);
    UndoRestores(before);
}

TEST_F(MainCommandsTest, ResizeCouplesWidthAndHeightThenScalesAndUndoGivesTheOldSize) {
    TfrmMain& w = OpenKind(TKindFile::Grey16, "grey.tif");
    const auto before = Snapshot();
    WhenShown<TfrmResize>([&](TfrmResize* d) {
        EXPECT_EQ(d->edtWidth->Value(), 24);
        EXPECT_EQ(d->edtHeight->Value(), 16);
        // The image is 24 by 16, so doubling the width to 48 must double the height to 32.
        d->edtWidth->setText(QStringLiteral("48"));
        EXPECT_EQ(d->edtHeight->Value(), 32) << "the aspect ratio follows the typed width";
        // The rows of the list follow the order of the kernel enum, so its value serves as the
        // index.
        d->cmbMethod->setCurrentIndex(static_cast<int>(TResampleKernel::Lagrange));
        d->btnOK->click();
    });
    w.Action("acnImageResize")->trigger();
    EXPECT_EQ(w.Image()->Width, 48);
    EXPECT_EQ(w.Image()->Height, 32);
    EXPECT_EQ(w.Image()->BPP, 16);
    EXPECT_EQ(Panel(spProgress), "");
    UndoRestores(before);

    WhenShown<TfrmResize>([&](TfrmResize* d) {
        d->radCommonSize->setChecked(true);
        // The second entry is 640 by 480. That is 4:3 while the image is 3:2, so a common size is
        // taken as it stands and not fitted to the aspect ratio.
        d->cmbCommon->setCurrentIndex(1);
        d->btnOK->click();
    });
    w.Action("acnImageResize")->trigger();
    EXPECT_EQ(w.Image()->Width, 640);
    EXPECT_EQ(w.Image()->Height, 480);
}

TEST_F(MainCommandsTest, RotateByNinetyTurnsTheImageClockwiseAndUndoTurnsItBack) {
    TfrmMain& w = OpenKind(TKindFile::RGB24, "colour.png");
    const auto before = Snapshot();
    TRGB16 bottomLeft;
    // Row 15 is the last of the 16, read before the turn. Clockwise, this corner moves to the top
    // left; a turn the other way would bring the top right pixel there, so the check tells the two
    // directions apart.
    w.Image()->GetRGB(0, 15, bottomLeft);
    WhenShown<TfrmRotate>([&](TfrmRotate* d) {
        d->trkAngle->setValue(90);
        EXPECT_EQ(d->edtAngle->Value(), 90);
        d->btnOK->click();
    });
    w.Action("acnImageRotate")->trigger();
    EXPECT_EQ(w.Image()->Width, 16);
    EXPECT_EQ(w.Image()->Height, 24);
    TRGB16 topLeft;
    w.Image()->GetRGB(0, 0, topLeft);
    EXPECT_EQ(topLeft, bottomLeft) << "the left column, read bottom to top, is the top row";
    UndoRestores(before);
}

// At other angles the dialog's method resamples: the image is the core's turn of its pixels with
// that kernel, a float image's samples stored as computed.
TEST_F(MainCommandsTest, RotateByAnyAngleUsesTheChosenMethod) {
    TfrmMain& w = OpenKind(TKindFile::Grey32, "float.fits");
    // The plane is a copy made before the dialog runs, because the command replaces the image's
    // pixels. The image is grey, so no colour planes are passed.
    TDataContainer plane(w.Image()->Width, w.Image()->Height);
    ImageToPlanes(*w.Image(), &plane, nullptr);
    WhenShown<TfrmRotate>([&](TfrmRotate* d) {
        EXPECT_EQ(d->cmbMethod->currentIndex(),
                  static_cast<int>(TResampleKernel::NearestNeighbor));
        d->edtAngle->setText(QStringLiteral("-33.5"));
        d->cmbMethod->setCurrentIndex(static_cast<int>(TResampleKernel::Lagrange));
        d->btnOK->click();
    });
    w.Action("acnImageRotate")->trigger();
    // The same angle and kernel as set in the dialog, run directly on the copied plane, give the
    // reference image.
    const auto expected = RotateGrey(plane, {-33.5, TResampleKernel::Lagrange}, TProgress());
    ASSERT_TRUE(expected);
    // The sizes are asserted before the loop, which reads the window's image at the expected
    // image's coordinates.
    ASSERT_EQ(w.Image()->Width, expected->Width());
    ASSERT_EQ(w.Image()->Height, expected->Height());
    // The samples are compared for exact equality, without a tolerance, and the first difference
    // ends the test with its position.
    for (int y = 0; y < expected->Height(); ++y)
        for (int x = 0; x < expected->Width(); ++x)
            ASSERT_EQ(w.Image()->GetGrey32(x, y), expected->GetValue(x, y))
                << "at (" << x << ", " << y << ")";
}

} // namespace
