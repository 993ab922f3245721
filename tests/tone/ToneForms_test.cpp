// The real Curves, Hue/Saturation/Lightness and Color Balance dialogs, offscreen: Curves driven by
// mouse events on its editor, the others by their track bars and spin edits; Cancel after previews
// leaves every sample; from the main window's menu each applies and Undo restores every word.
#include "app/MainWindowFixture.h"
#include "support/AdjustHost.h"
#include "support/ToneImages.h"
#include "tone/ColBalanceForm.h"
#include "tone/CurveCanvas.h"
#include "tone/CurvesForm.h"
#include "tone/HSIForm.h"
#include "view/KivSpin.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

// Serves the event loop until cond holds (a few seconds at most).
template <class C> bool Until(C cond) {
    // The condition is tested before each wait, so one that already holds costs no time; 500 waits
    // of 10 ms make the limit about five seconds.
    for (int i = 0; i < 500 && !cond(); ++i)
        QTest::qWait(10);
    // Tested once more, so a condition that comes true during the last wait still counts. It may
    // run hundreds of times and must have no side effects.
    return cond();
}

// A mouse event as the window system delivers it to the editor.
void Mouse(QWidget* canvas, QEvent::Type type, Qt::MouseButton button, QPoint at) {
    // Qt reports the buttons held after the event: a press includes its own button, a release no
    // longer does. A move counts as a left drag whatever button is passed.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton
                                  : type == QEvent::MouseMove        ? Qt::LeftButton
                                                                     : button;
    QMouseEvent event(type, QPointF(at), canvas->mapToGlobal(QPointF(at)), button, held,
                      Qt::NoModifier);
    // sendEvent returns only after the widget has handled the event, so callers can check the
    // editor's state at once.
    QApplication::sendEvent(canvas, &event);
}

void Drag(QWidget* canvas, QPoint from, QPoint to) {
    // The two moves, to the midpoint and then to the end, make the editor follow a path instead of
    // a single jump.
    Mouse(canvas, QEvent::MouseButtonPress, Qt::LeftButton, from);
    Mouse(canvas, QEvent::MouseMove, Qt::NoButton, (from + to) / 2);
    Mouse(canvas, QEvent::MouseMove, Qt::NoButton, to);
    Mouse(canvas, QEvent::MouseButtonRelease, Qt::LeftButton, to);
}

class ToneForms : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so no undo state or progress text carries
    // over from another one.
    TTestHost Host;
    // 16 x 12 pixels of levels that run through 0 … 255 in each channel.
    void MakeColour(TImageKind kind) {
        std::vector<float> rgb;
        // 257 spreads a byte over the full 16-bit range: 255 * 257 = 65535. Expected values of
        // RGB48 tests use the same factor.
        const float scale = kind == TImageKind::RGB48 ? 257 : 1;
        for (int i = 0; i < 16 * 12; ++i)
            rgb.insert(rgb.end(), {float(i * 37 % 256) * scale, float(i * 11 % 256) * scale,
                                   float(255 - i % 256) * scale});
        MakeImage(Host.Image, kind, 16, 12, rgb);
    }
    std::vector<float> Samples() const { return TImagePlanes(Host.Image).Samples(); }
    // Screen rows hold three bytes per pixel with red last, hence the offset 2.
    std::uint8_t ScreenRed(int x, int y) const { return Host.Image.ScreenBitmap.Row(y)[3 * x + 2]; }
    // Presses OK and waits until the dialog has closed.
    static void Apply(TfrmAdjust& form) {
        form.btnOK->click();
        // A failed ASSERT leaves only this helper; the calling test goes on to its own checks.
        ASSERT_TRUE(Until([&] { return !form.isVisible(); }));
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
};

TEST_F(ToneForms, CurvesEditorFollowsTheMouseAndOKAppliesTheCurve) {
    MakeColour(TImageKind::RGB24);
    // A known grey at (0, 0) gives the curve's effect an exact expected value. The bitmap must be
    // updated afterwards, or the screen would still show the old pixel.
    Host.Image.SetPixel24(0, 0, 0x808080);
    Host.Image.UpdateBitmap();
    TfrmCurves form(Host);
    form.show();
    QWidget* canvas = form.Image1;
    // A click adds a node, the drag moves it, beyond the editor it stops at the edge.
    Drag(canvas, {128, 128}, {128, 63}); // 128 -> 192
    // Mouse y grows downwards while levels grow upwards: y = 63 gives 255 - 63 = 192.
    EXPECT_EQ(form.Params().Curves[0], (TCurve{{0, 0}, {128, 192}, {255, 255}}));
    Drag(canvas, {60, 60}, {300, -40});
    // Editor nodes are in picture coordinates, so the target (300, -40) is held at (255, 0), the
    // top right corner. The new node began at x = 60 and has passed the one at 128, which makes it
    // the third.
    EXPECT_EQ(form.Editor().Nodes()[2].X, 255);
    EXPECT_EQ(form.Editor().Nodes()[2].Y, 0);
    // Right-click removes it again; on an end node it does nothing.
    Mouse(canvas, QEvent::MouseButtonPress, Qt::RightButton, {254, 1});
    // The click before, one pixel off the corner, took the dragged node away. Only the end node is
    // left here, and it has to stay.
    Mouse(canvas, QEvent::MouseButtonPress, Qt::RightButton, {255, 0});
    Mouse(canvas, QEvent::MouseButtonPress, Qt::RightButton, {0, 255});
    EXPECT_EQ(form.Params().Curves[0], (TCurve{{0, 0}, {128, 192}, {255, 255}}));
    // The picture shows the curve through the node, the node filled silver.
    EXPECT_EQ(form.Image1->Picture().pixel(128, 63), qRgb(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(form.Image1->Picture().pixel(200, 200), qRgb(255, 255, 255));
    // The preview shows it live; the image is untouched until OK.
    EXPECT_TRUE(Until([&] { return ScreenRed(0, 0) == 192; }));
    // The preview changes the screen bitmap alone; the image's own sample still reads 128.
    EXPECT_EQ(Host.Image.GetPixel24(0, 0).Red, 128);
    Apply(form);
    EXPECT_EQ(Host.Image.GetPixel24(0, 0), (TBGR{192, 192, 192}));
    EXPECT_TRUE(Host.Undo.Enabled);
    // Has to be an ASSERT, because back() on an empty container is undefined.
    ASSERT_FALSE(Host.ProgressTexts.empty());
    EXPECT_EQ(Host.ProgressTexts.back(), "");
}

TEST_F(ToneForms, CurvesChannelCurvesReplaceTheMasterAndEveryShowingStartsAsTheIdentity) {
    MakeColour(TImageKind::RGB48);
    Host.Image.SetPixel48(0, 0, {128 * 257, 128 * 257, 128 * 257});
    Host.Image.UpdateBitmap();
    TfrmCurves form(Host);
    form.show();
    Drag(form.Image1, {128, 128}, {128, 191}); // master 128 -> 64
    // The editor works on the chosen channel's curve, so the switch must come before the next
    // drag.
    form.cmbChannel->setCurrentIndex(ccGreen);
    Drag(form.Image1, {128, 128}, {128, 63}); // green 128 -> 192
    EXPECT_EQ(form.Image1->Picture().pixel(128, 63), qRgb(0, 255, 0));
    // OK without a preview still applies the curves as they stand.
    form.chkPreview->setChecked(false);
    Apply(form);
    // Red and blue stay at 128 instead of the master's 64: with a curve on green, the master no
    // longer acts on any channel.
    EXPECT_EQ(Host.Image.GetPixel48(0, 0), (TRGB16{128 * 257, 192 * 257, 128 * 257}));

    // The same form object is shown again, with green chosen and two curves edited, so leftover
    // state would be seen here.
    form.show();
    EXPECT_EQ(form.cmbChannel->currentIndex(), ccMaster);
    EXPECT_EQ(form.Params(), TCurvesParams{});
    Drag(form.Image1, {128, 128}, {128, 191});
    form.btnReset->click();
    EXPECT_EQ(form.Params(), TCurvesParams{});
    form.btnCancel->click();
}

TEST_F(ToneForms, CurvesOnGreyOffersOnlyTheMasterCurve) {
    MakeRow(Host.Image, TImageKind::Grey16, {1000, 3000, 5000});
    TfrmCurves form(Host);
    form.show();
    EXPECT_FALSE(form.cmbChannel->isEnabled());
    Apply(form);
    // The identity curve stretches grey data from its minimum.
    EXPECT_EQ(Red(Host.Image, 0), 0);
    // (3000 - 1000) * 5000 / (5000 - 1000) = 2500: the minimum goes to 0 and the maximum keeps its
    // value.
    EXPECT_EQ(Red(Host.Image, 1), 2500);
    EXPECT_EQ(Red(Host.Image, 2), 5000);
}

TEST_F(ToneForms, HSITrackBarsAndSpinsFollowEachOtherAndOKApplies) {
    MakeColour(TImageKind::RGB24);
    Host.Image.SetPixel24(0, 0, 0xFF0000);
    Host.Image.UpdateBitmap();
    TfrmHSI form(Host);
    form.show();
    form.Hue.Track->setValue(120);
    EXPECT_EQ(form.Hue.Spin->text(), "120.00");
    EXPECT_TRUE(Until([&] { return ScreenRed(0, 0) == 0; })) << "red shown green";
    form.Saturation.Spin->setText(QStringLiteral("-100"));
    EXPECT_EQ(form.Saturation.Track->value(), -100);
    form.Intensity.Track->setValue(40);
    // The earlier hue of 120 must survive the changes to the other two controls.
    EXPECT_EQ(form.Params(), (THSIParams{120, -100, 40}));
    form.btnReset->click();
    EXPECT_EQ(form.Params(), THSIParams{});
    // Reset has cleared the other values, so OK applies this rotation alone: red turned by -120
    // degrees is blue.
    form.Hue.Track->setValue(-120);
    Apply(form);
    EXPECT_EQ(Host.Image.GetPixel24(0, 0), (TBGR{255, 0, 0}));
}

TEST_F(ToneForms, ColBalanceSpinsMoveTheTrackBarsAndOKApplies) {
    MakeColour(TImageKind::RGB24);
    Host.Image.SetPixel24(0, 0, 200 << 16 | 10 << 8 | 250);
    Host.Image.UpdateBitmap();
    TfrmColBalance form(Host);
    form.show();
    form.Red.Spin->setText(QStringLiteral("-40"));
    EXPECT_EQ(form.Red.Track->value(), -40);
    form.Blue.Track->setValue(100);
    EXPECT_EQ(form.Blue.Spin->text(), "100.00");
    EXPECT_TRUE(Until([&] { return ScreenRed(0, 0) == 98; }));
    Apply(form);
    // The values are in blue, green, red order. A setting is a percentage of 255: red 200 - 0.40 *
    // 255 = 98, blue 250 + 255 is held at 255, and green is untouched.
    EXPECT_EQ(Host.Image.GetPixel24(0, 0), (TBGR{255, 10, 98}));
}

TEST_F(ToneForms, CancelAfterPreviewsLeavesEverySample) {
    for (const TImageKind kind : {TImageKind::RGB24, TImageKind::RGB48}) {
        MakeColour(kind);
        const std::vector<float> before = Samples();
        const auto previewThenCancel = [&](TfrmAdjust& form, auto change) {
            form.show();
            change();
            // Serves the event loop for a moment, so that preview work can run before Cancel.
            QTest::qWait(50);
            form.btnCancel->click();
            EXPECT_FALSE(form.isVisible());
            EXPECT_EQ(Samples(), before);
            EXPECT_FALSE(Host.Undo.Enabled);
        };
        TfrmCurves curves(Host);
        previewThenCancel(curves, [&] { Drag(curves.Image1, {100, 100}, {100, 20}); });
        TfrmHSI hsi(Host);
        previewThenCancel(hsi, [&] {
            hsi.Hue.Track->setValue(90);
            hsi.Intensity.Track->setValue(-30);
        });
        TfrmColBalance balance(Host);
        previewThenCancel(balance, [&] { balance.Green.Track->setValue(70); });
    }
}

// From the main window: the commands' menu entries, shortcuts and enabling, and Undo.
class ToneFromMainWindow : public MainWindowTest {
protected:
    // GetRGB gives 16-bit triples for both colour kinds, so one comparison serves 24-bit and
    // 48-bit images.
    std::vector<TRGB16> Words() const {
        const TFImage& image = *Window->Image();
        std::vector<TRGB16> out;
        for (int y = 0; y < image.Height; ++y)
            for (int x = 0; x < image.Width; ++x) {
                TRGB16 c;
                image.GetRGB(x, y, c);
                out.push_back(c);
            }
        return out;
    }
    template <class TForm>
    void AppliesAndUndoes(const char* action, TKindFile kind, std::function<void(TForm*)> set) {
        TfrmMain& w = OpenKind(kind, kind == TKindFile::RGB48 ? "wide.tif" : "colour.png");
        const auto before = Words();
        // Registered before the trigger, since the callback is what fills in and accepts the
        // dialog that the command opens.
        WhenShown<TForm>([set](TForm* d) {
            set(d);
            d->btnOK->click();
        });
        w.Action(action)->trigger();
        EXPECT_EQ(w.ProcessDialog(action)->result(), QDialog::Accepted) << action;
        // Without a real change the Undo check below would pass on an image that was never
        // touched.
        EXPECT_NE(Words(), before) << action;
        EXPECT_EQ(Panel(spProgress), "");
        // Triggering a disabled action does nothing, so the test stops here if there is nothing to
        // undo.
        ASSERT_TRUE(w.Action("acnEditUndo")->isEnabled());
        w.Action("acnEditUndo")->trigger();
        EXPECT_TRUE(Words() == before) << action << ": Undo gives back every word";
        // Clears the modified mark before the next run opens another image in the same window.
        w.SetModified(false);
    }
};

TEST_F(ToneFromMainWindow, EachCommandAppliesAndUndoRestoresEveryWord) {
    for (const TKindFile kind : {TKindFile::RGB24, TKindFile::RGB48}) {
        AppliesAndUndoes<TfrmCurves>("acnProcessCurves", kind, [](TfrmCurves* d) {
            // Raises level 64 to 255 - 30 = 225, a change large enough to show in both kinds.
            Drag(d->Image1, {64, 64}, {64, 30});
        });
        AppliesAndUndoes<TfrmHSI>("acnProcessHSI", kind, [](TfrmHSI* d) {
            d->Hue.Track->setValue(45);
            d->Saturation.Track->setValue(20);
        });
        AppliesAndUndoes<TfrmColBalance>("acnProcessColBalance", kind,
                                         [](TfrmColBalance* d) { d->Red.Track->setValue(-30); });
    }
}

TEST_F(ToneFromMainWindow, ColourCommandsAreForColourImagesAndTheShortcutsAreSet) {
    TfrmMain& w = OpenKind(TKindFile::Grey16, "grey.tif");
    EXPECT_TRUE(w.Action("acnProcessCurves")->isEnabled());
    EXPECT_FALSE(w.Action("acnProcessHSI")->isEnabled());
    EXPECT_FALSE(w.Action("acnProcessColBalance")->isEnabled());
    // Opening a colour image in the same window must enable the two commands that the grey one had
    // disabled.
    OpenKind(TKindFile::RGB24, "colour.png");
    for (const char* a : {"acnProcessCurves", "acnProcessHSI", "acnProcessColBalance"})
        EXPECT_TRUE(Window->Action(a)->isEnabled()) << a;
    EXPECT_EQ(Window->Action("acnProcessCurves")->shortcut(),
              QKeySequence(QStringLiteral("Ctrl+R")));
    EXPECT_EQ(Window->Action("acnProcessHSI")->shortcut(), QKeySequence(QStringLiteral("Ctrl+H")));
}

} // namespace
