// Pixel Math and Digital Development from the Process menu through their real dialogs, offscreen:
// the controls' rules, OK with Undo back to the exact samples, Cancel changing nothing.
#include "MainWindowFixture.h"
#include "adjust/DDPForm.h"
#include "adjust/PixelMathForm.h"
#include "view/KivSpin.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// Adds exact sample comparison to the window fixture. A test keeps a Samples() copy, runs a
// command from its menu action, compares the image with the copy, and UndoRestores() then expects
// the same vector back. Dialog handlers are registered with WhenShown before the action is
// triggered, because the lines straight after trigger() already read what the handler recorded.
class MainToneMathTest : public MainWindowTest {
protected:
    // Every sample as the image stores it.
    std::vector<float> Samples() const {
        const TFImage& image = *Window->Image();
        std::vector<float> out;
        for (int y = 0; y < image.Height; ++y)
            for (int x = 0; x < image.Width; ++x) {
                // A grey pixel adds one entry and a colour pixel three, in red, green, blue order,
                // so a 2 x 2 colour picture gives 12 floats.
                if (image.IsGrey) {
                    out.push_back(image.GetValue(x, y));
                    continue;
                }
                TRGB16 c;
                image.GetRGB(x, y, c);
                // A float holds whole numbers up to 16777216 exactly, so 16-bit components survive
                // the cast and the vectors can be compared without a tolerance.
                out.insert(out.end(), {float(c.Red), float(c.Green), float(c.Blue)});
            }
        return out;
    }
    void UndoRestores(const std::vector<float>& before) {
        // ASSERT_TRUE returns from this helper only; the calling test carries on after a failure
        // here.
        ASSERT_TRUE(Window->Action("acnEditUndo")->isEnabled());
        Window->Action("acnEditUndo")->trigger();
        EXPECT_EQ(Samples(), before);
    }
};

// Counts the times a widget is shown.
class TShowCounter : public QObject {
public:
    int Shows = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        // The comparison adds 1 for a Show event and 0 for others. Returning false lets the event
        // travel on, so the watched widget still behaves normally.
        Shows += event->type() == QEvent::Show;
        return false;
    }
};

TEST_F(MainToneMathTest, PixelMathXorInvertsKeepsItsChoicesAndCancelChangesNothing) {
    TfrmMain& w = OpenKind(TKindFile::Grey16, "grey.tif");
    ASSERT_TRUE(w.Action("acnProcessPixelMath")->isEnabled());
    const auto before = Samples();
    std::vector<bool> valueEnabled;
    WhenShown<TfrmPixelMath>([&](TfrmPixelMath* d) {
        EXPECT_FALSE(d->chkPreview->isVisible());
        EXPECT_FALSE(d->btnReset->isVisible());
        EXPECT_TRUE(d->radOperator[0]->isChecked());
        d->radOperator[static_cast<int>(TPixelOperator::Log)]->click();
        // Log uses || and Xor uses &&, so the expected {false, true} proves that the edit and its
        // label are both off for Log and both on for Xor.
        valueEnabled.push_back(d->edtValue->isEnabled() || d->lblValue->isEnabled());
        d->radOperator[static_cast<int>(TPixelOperator::Xor)]->click();
        valueEnabled.push_back(d->edtValue->isEnabled() && d->lblValue->isEnabled());
        // 65535 has all 16 bits set, so XOR flips every bit, which equals subtracting from 65535:
        // 1000 becomes 64535.
        d->edtValue->setText(QStringLiteral("65535"));
        d->btnOK->click();
    });
    w.Action("acnProcessPixelMath")->trigger();
    // This fails as well if the handler never ran, since the vector would then be empty.
    EXPECT_EQ(valueEnabled, (std::vector<bool>{false, true}));
    EXPECT_EQ(w.ProcessDialog("acnProcessPixelMath")->result(), QDialog::Accepted);
    const auto after = Samples();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i)
        ASSERT_EQ(after[i], 65535 - before[i]) << i;
    EXPECT_EQ(Panel(spProgress), "");
    UndoRestores(before);

    TPixelMathParams kept;
    WhenShown<TfrmPixelMath>([&](TfrmPixelMath* d) {
        // Nothing is chosen in this second dialog, so Xor and 65535 can only come from the first,
        // accepted one.
        kept = d->Params();
        d->btnCancel->click();
    });
    w.Action("acnProcessPixelMath")->trigger();
    EXPECT_EQ(kept, (TPixelMathParams{TPixelOperator::Xor, 65535}));
    EXPECT_EQ(Samples(), before);
}

TEST_F(MainToneMathTest, DigitalDevelopmentSetsItsRangeShowsWorkingWhileBlurringAndApplies) {
    TfrmMain& w = OpenKind(TKindFile::RGB24, "colour.png");
    ASSERT_TRUE(w.Action("acnProcessDDP")->isEnabled());
    const auto before = Samples();
    // Declared outside the handler because its count is read again after the dialog has closed.
    TShowCounter working;
    WhenShown<TfrmDDP>([&](TfrmDDP* d) {
        EXPECT_EQ(d->trkMidLevel->maximum(), 255);
        EXPECT_EQ(d->trkMidLevel->value(), 128);
        EXPECT_EQ(d->trkMidLevel->tickInterval(), 13);
        EXPECT_EQ(d->edtMidLevel->Value(), 128);
        EXPECT_EQ(d->cmbEdge->currentText(), "None");
        EXPECT_FALSE(d->lblWorking->isVisible());
        // The filter goes on before the slider moves, so it is in place for the blur that the
        // changes below set off.
        d->lblWorking->installEventFilter(&working);
        d->trkMidLevel->setValue(100);
        EXPECT_EQ(d->edtMidLevel->Value(), 100);
        d->cmbEdge->setCurrentIndex(3);
        EXPECT_EQ(d->Params(), (TDDPParams{100, 0, 255, 7}));
        // The preview thread starts its blur on its own time; OK before that would stop it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return working.Shows >= 1; }));
        d->btnOK->click();
    });
    w.Action("acnProcessDDP")->trigger();
    EXPECT_EQ(w.ProcessDialog("acnProcessDDP")->result(), QDialog::Accepted);
    EXPECT_GE(working.Shows, 1) << "\"Working...\" shows while the preview blurs";
    EXPECT_NE(Samples(), before);
    EXPECT_EQ(Panel(spProgress), "");
    UndoRestores(before);
    // An image still marked as changed would bring up the save question when the next file is
    // opened, and nothing here answers it.
    w.SetModified(false);

    // A float image: the range follows its data maximum, typed values keep their decimals.
    OpenKind(TKindFile::Grey32, "float.tif");
    const float top = Window->Image()->DataMax;
    const auto floats = Samples();
    WhenShown<TfrmDDP>([&](TfrmDDP* d) {
        // The slider works in whole numbers while the edit keeps the fraction: a maximum of 1000.6
        // would give 1001 on the slider and 500.3 as the starting mid level.
        EXPECT_EQ(d->trkMidLevel->maximum(), static_cast<int>(std::nearbyint(top)));
        EXPECT_FLOAT_EQ(static_cast<float>(d->edtMidLevel->Value()), top / 2);
        EXPECT_EQ(d->cmbEdge->currentText(), "None");
        d->edtMidLevel->setText(QStringLiteral("2.25"));
        // 2.25 is exact in binary, so plain equality is enough.
        EXPECT_EQ(d->Params().MidLevel, 2.25f);
        d->btnCancel->click();
    });
    Window->Action("acnProcessDDP")->trigger();
    EXPECT_EQ(Samples(), floats);
}

} // namespace
