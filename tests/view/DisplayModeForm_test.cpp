#include "view/AutoStretch.h"
#include "view/DisplayModeForm.h"
#include "view/GreyStats.h"
#include "view/KivSpin.h"
#include "view/KivTrackBar.h"

#include "core/fimage.h"

#include <QAreaSeries>
#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// A 16 x 16 Grey16 ramp: pixel k (row by row) holds 1000 + k * 1000 / 255, so 1000...2000,
// except pixels 1, 2 and 3, which hold 1500, 1600 and 1400.
void MakeRamp(TFImage& image) {
    ASSERT_EQ(image.AllocateGrey(16, 16, 0, 0, 16), 0);
    for (int k = 0; k < 256; ++k)
        image.SetGrey16(k % 16, k / 16, 1000 + k * 1000 / 255);
    image.SetGrey16(1, 0, 1500);
    image.SetGrey16(2, 0, 1600);
    image.SetGrey16(3, 0, 1400);
}

class DisplayModeFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        QLocale::setDefault(QLocale::c());
        MakeRamp(Image);
        ASSERT_TRUE(Image.IsGrey);
        Image.DisplayMin = 0;
        Image.DisplayMax = 65535;
        ASSERT_EQ(Image.UpdateBitmap(), 0);
        Form.SetImage(&Image);
        Form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    }

    // The screen byte (blue; grey pixels have three equal bytes) of ramp pixel k.
    int Shown(int k) const { return Image.ScreenBitmap.Row(k / 16)[3 * (k % 16)]; }
    void Choose(int key) { QTest::keyClick(Form.cmbMode, static_cast<Qt::Key>(key)); }
    void Type(TKivSpin* edit, const QString& text) {
        edit->setFocus(Qt::TabFocusReason);
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    void Drag(int from, int to) {
        Form.trkBar->repaint();
        QTest::mousePress(Form.trkBar, Qt::LeftButton, {}, QPoint(from, 8));
        const int step = to > from ? 4 : -4;
        for (int x = from + step; (to - x) * step > 0; x += step)
            QTest::mouseMove(Form.trkBar, QPoint(x, 8));
        QTest::mouseMove(Form.trkBar, QPoint(to, 8));
        QTest::mouseRelease(Form.trkBar, Qt::LeftButton, {}, QPoint(to, 8));
    }
    bool ControlsEnabled() const {
        for (QWidget* w :
             std::initializer_list<QWidget*>{Form.Label1, Form.Label2, Form.Label3, Form.cmbMode,
                                             Form.trkBar, Form.edtMin, Form.edtMax})
            if (!w->isEnabled()) return false;
        return true;
    }

    TRecordingSink Sink;
    TFImage Image{Sink};
    TfrmDisplayMode Form;
};

TEST_F(DisplayModeFormTest, ShowingFillsTheHistogramAndTheLimitsFromTheData) {
    EXPECT_EQ(Form.windowTitle(), "Display Mode");
    // 290 wide at least: wider where the font needs more room for the edits' values.
    EXPECT_GE(Form.width(), 290);
    EXPECT_EQ(Form.height(), 178);
    EXPECT_EQ(Form.trkBar->width(), 273);
    EXPECT_EQ(Form.cmbMode->currentText(), "Min and Max");
    ASSERT_EQ(Form.BarCount(), 256);
    EXPECT_EQ(Form.Series1->brush().color(), QColor(Qt::white));
    double samples = 0;
    for (int i = 0; i < 256; ++i)
        samples += Form.BarHeight(i);
    EXPECT_EQ(samples, 256);
    EXPECT_EQ(Form.BarHeight(255), 1); // the one pixel at the maximum
    EXPECT_EQ(Form.BarHeight(0), 0);
    EXPECT_EQ(Form.trkBar->Min(), 1000);
    EXPECT_EQ(Form.trkBar->Max(), 2000);
    EXPECT_EQ(Form.trkBar->Position1(), 1000);
    EXPECT_EQ(Form.trkBar->Position2(), 2000);
    EXPECT_EQ(Form.edtMin->text(), "1000.00");
    EXPECT_EQ(Form.edtMax->text(), "2000.00");
    EXPECT_EQ(Form.edtMax->MaxValue(), 2000);
    EXPECT_EQ(Form.edtMin->Increment(), 20);
    EXPECT_TRUE(ControlsEnabled());
    // Showing does not apply the mode: the image keeps its range.
    EXPECT_EQ(Image.DisplayMin, 0);
    EXPECT_TRUE(Sink.Messages().empty());
}

TEST_F(DisplayModeFormTest, EachModeSetsTheRangeAndRendersTheImage) {
    QSignalSpy changed(&Form, &TfrmDisplayMode::DisplayChanged);
    EXPECT_EQ(Shown(255), 8); // 2000 of 0...65535

    Choose(Qt::Key_Home);
    ASSERT_EQ(Form.cmbMode->currentText(), "Random Sampling");
    // 5000 draws over 256 pixels miss the extremes with a chance of about 1e-8.
    EXPECT_EQ(Image.DisplayMin, 1000);
    EXPECT_EQ(Image.DisplayMax, 2000);
    EXPECT_EQ(Shown(0), 0);
    EXPECT_EQ(Shown(255), 255);
    EXPECT_EQ(changed.count(), 1);

    Image.DisplayMin = 0;
    Choose(Qt::Key_Down);
    ASSERT_EQ(Form.cmbMode->currentText(), "Min and Max");
    EXPECT_EQ(Image.DisplayMin, 1000);
    EXPECT_EQ(Image.DisplayMax, 2000);
    EXPECT_EQ(Shown(1), 128); // 1500: 127.5 goes to the even 128
    EXPECT_EQ(changed.count(), 2);

    // Typing alone changes nothing; choosing "User Defined" applies the edits, and a white point
    // above the data's maximum is held at it.
    Type(Form.edtMin, QStringLiteral("1200"));
    Type(Form.edtMax, QStringLiteral("9999"));
    EXPECT_EQ(Image.DisplayMin, 1000);
    EXPECT_EQ(changed.count(), 2);
    Choose(Qt::Key_Down);
    ASSERT_EQ(Form.cmbMode->currentText(), "User Defined");
    EXPECT_EQ(Image.DisplayMin, 1200);
    EXPECT_EQ(Image.DisplayMax, 2000);
    EXPECT_EQ(Form.edtMax->text(), "2000.00");
    EXPECT_EQ(Form.trkBar->Position1(), 1200);
    EXPECT_EQ(Form.trkBar->Position2(), 2000);
    EXPECT_EQ(Shown(0), 0);
    EXPECT_EQ(Shown(3), 64); // 1400: 63.75
    EXPECT_EQ(changed.count(), 3);
}

TEST_F(DisplayModeFormTest, EnterInAnEditMovesOnlyItsOwnPoint) {
    Choose(Qt::Key_Down); // "User Defined"
    QSignalSpy changed(&Form, &TfrmDisplayMode::DisplayChanged);
    Choose(Qt::Key_Up);
    ASSERT_EQ(Image.DisplayMax, 2000);

    Type(Form.edtMin, QStringLiteral("1500"));
    QTest::keyClick(Form.edtMin, Qt::Key_Return);
    EXPECT_EQ(Form.cmbMode->currentText(), "User Defined");
    EXPECT_EQ(Form.trkBar->Position1(), 1500);
    EXPECT_EQ(Form.trkBar->Position2(), 2000);
    EXPECT_EQ(Image.DisplayMin, 1500);
    EXPECT_EQ(Image.DisplayMax, 2000);
    EXPECT_EQ(Shown(2), 51); // 1600: (1600 - 1500) x 255 / 500
    EXPECT_EQ(Form.edtMin->selectedText(), "1500");
    EXPECT_EQ(changed.count(), 2);

    Type(Form.edtMax, QStringLiteral("1800"));
    QTest::keyClick(Form.edtMax, Qt::Key_Enter);
    EXPECT_EQ(Image.DisplayMin, 1500);
    EXPECT_EQ(Image.DisplayMax, 1800);
    EXPECT_EQ(Form.trkBar->Position2(), 1800);
    EXPECT_EQ(Shown(2), 85);
}

TEST_F(DisplayModeFormTest, DraggingTheWhiteThumbBelowTheBlackOneGivesANegative) {
    Choose(Qt::Key_Home);
    Choose(Qt::Key_Down); // "Min and Max" applied: 1000...2000
    QSignalSpy changed(&Form, &TfrmDisplayMode::DisplayChanged);

    // A press alone picks "User Defined" and applies nothing.
    QTest::mousePress(Form.trkBar, Qt::LeftButton, {}, QPoint(250, 8));
    QTest::mouseRelease(Form.trkBar, Qt::LeftButton, {}, QPoint(250, 8));
    EXPECT_EQ(Form.cmbMode->currentText(), "User Defined");
    EXPECT_EQ(changed.count(), 0);

    Drag(5, 140); // the black thumb from the left end
    const double black = Form.trkBar->Position1();
    EXPECT_GT(black, 1500);
    EXPECT_EQ(static_cast<float>(Form.edtMin->text().toDouble()), Image.DisplayMin);
    EXPECT_NEAR(Image.DisplayMin, black, 0.005);

    Drag(250, 60); // the white thumb from the right end, past the black one
    EXPECT_LT(Form.trkBar->Position2(), black);
    EXPECT_LT(Image.DisplayMax, Image.DisplayMin);
    EXPECT_EQ(static_cast<float>(Form.edtMax->text().toDouble()), Image.DisplayMax);
    EXPECT_EQ(Shown(0), 255);
    EXPECT_EQ(Shown(255), 0);
    EXPECT_GT(changed.count(), 2); // every move re-renders
}

TEST_F(DisplayModeFormTest, AColourImageEmptiesTheChartAndDisablesTheControls) {
    TFImage colour(Sink);
    ASSERT_EQ(colour.AllocateRGB(8, 8, 0, 0, 24), 0);

    // Hidden, the window does no work; showing it again refreshes.
    Form.hide();
    Form.SetImage(&colour);
    Form.RefreshDisplayMode();
    EXPECT_EQ(Form.BarCount(), 256);
    EXPECT_TRUE(ControlsEnabled());
    Form.show();
    EXPECT_EQ(Form.BarCount(), 0);
    for (QWidget* w :
         std::initializer_list<QWidget*>{Form.Label1, Form.Label2, Form.Label3, Form.cmbMode,
                                         Form.trkBar, Form.edtMin, Form.edtMax})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();

    Form.SetImage(&Image);
    Form.RefreshDisplayMode();
    EXPECT_EQ(Form.BarCount(), 256);
    EXPECT_TRUE(ControlsEnabled());
}

// Both edits show the data's values whole, however wide the font makes them: the window makes
// room rather than cutting "16640.00" off.
TEST_F(DisplayModeFormTest, TheEditsShowTheWidestValuesOfTheDataWhole) {
    TFImage wide(Sink);
    ASSERT_EQ(wide.AllocateGrey(2, 1, 0, 0, 16), 0);
    wide.SetGrey16(0, 0, 12345);
    wide.SetGrey16(1, 0, 16640);
    wide.IsGrey = true;
    ASSERT_EQ(wide.ComputeDisplayRange(), 0);
    ASSERT_EQ(wide.UpdateBitmap(), 0);
    Form.SetImage(&wide);
    Form.RefreshDisplayMode();
    ASSERT_EQ(Form.edtMin->text(), "12345.00");
    ASSERT_EQ(Form.edtMax->text(), "16640.00");
    for (TKivSpin* edit : {Form.edtMin, Form.edtMax}) {
        EXPECT_LE(edit->fontMetrics().horizontalAdvance(edit->text()), edit->TextRoom());
        // Qt scrolls a text that does not fit to show the cursor: with the text whole, the
        // picture is the same with the cursor at either end.
        edit->setCursorPosition(0);
        const QImage atStart = edit->grab().toImage();
        edit->end(false);
        EXPECT_EQ(edit->grab().toImage(), atStart) << edit->objectName().toStdString();
    }
    // The row stays in order and inside the window, under the labels that name its edits.
    EXPECT_LE(Form.cmbMode->geometry().right(), Form.edtMin->x());
    EXPECT_LT(Form.edtMin->geometry().right(), Form.edtMax->x());
    EXPECT_LT(Form.edtMax->geometry().right(), Form.width());
    EXPECT_EQ(Form.Label3->x(), Form.edtMax->x());
    EXPECT_EQ(Form.trkBar->width(), 273);
    EXPECT_EQ(Form.height(), 178);
}

TEST_F(DisplayModeFormTest, AutoStretchIsAFourthModeAndCanBeTheOpeningMode) {
    EXPECT_EQ(Form.cmbMode->itemText(TfrmDisplayMode::dmAutoStretch), "Auto Stretch");
    Choose(Qt::Key_End);
    ASSERT_EQ(Form.cmbMode->currentText(), "Auto Stretch");
    // The ramp: median 1503, MAD 245.5; the black point 1503 - 2.8 x 364 is held at the minimum
    // 1000 and the white point 1000 + 4 x 503 at the maximum 2000.
    EXPECT_EQ(Image.DisplayMin, 1000);
    EXPECT_EQ(Image.DisplayMax, 2000);

    // Opening: a new image gets the opening mode, also with the window hidden.
    Form.hide();
    Form.SetOpeningMode(TfrmDisplayMode::dmAutoStretch);
    ASSERT_EQ(Form.OpeningMode(), TfrmDisplayMode::dmAutoStretch);
    TFImage sky(Sink);
    ASSERT_EQ(sky.AllocateGrey(10, 10, 0, 0, 16), 0);
    for (int k = 0; k < 100; ++k)
        sky.SetGrey16(k % 10, k / 10, 1000 + (k * 37) % 21); // a sky of 1000...1020
    sky.SetGrey16(5, 5, 60000);                              // and one star
    sky.IsGrey = true;
    ASSERT_EQ(sky.ComputeDisplayRange(), 0);
    Form.SetImage(&sky);
    Form.ShowNewImage();
    TGreyRange data;
    ASSERT_EQ(GreyMinMax(sky, data), 0);
    const TAutoStretchRange range = AutoStretchRange(sky, data.Minimum, data.Maximum);
    EXPECT_LT(range.White, 1100);
    EXPECT_EQ(sky.DisplayMin, static_cast<float>(range.Black));
    EXPECT_EQ(sky.DisplayMax, static_cast<float>(range.White));
    // Showing keeps "Auto Stretch", which describes the picture, and shows its points.
    Form.show();
    EXPECT_EQ(Form.cmbMode->currentText(), "Auto Stretch");
    EXPECT_EQ(Form.trkBar->Position2(), std::nearbyint(sky.DisplayMax));

    // "Min and Max" as the opening mode leaves the loader's range; other modes count as it.
    Form.SetOpeningMode(TfrmDisplayMode::dmUserDefined);
    EXPECT_EQ(Form.OpeningMode(), TfrmDisplayMode::dmMinMax);
    ASSERT_EQ(sky.ComputeDisplayRange(), 0);
    Form.ShowNewImage();
    EXPECT_EQ(Form.cmbMode->currentText(), "Min and Max");
    EXPECT_EQ(sky.DisplayMax, 60000);
}

} // namespace
