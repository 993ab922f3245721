// The histogram window filled from real images: bins in sample units, the channel choice, the
// log-scale button, and the chart saved, copied, printed and edited through the options dialog.
#include "measure/HistogramForm.h"

#include "MeasureImages.h"
#include "app/MainWindowFixture.h"
#include "core/errors.h"
#include "measure/ChartFile.h"
#include "measure/ChartOptForm.h"
#include "support/TempDir.h"
#include "view/ChartSteps.h"

#include <FreeImage.h>
#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QToolButton>
#include <QValueAxis>
#include <regex>

using namespace qv;
using namespace qv::test;

namespace {

class HistogramFormTest : public ::testing::Test {
protected:
    void Fill(int width, int height, int bpp, const TPixelValue& value,
              const std::string& fileName = "/night/m31.tif") {
        // The image lives only until Fill returns, so everything the tests check afterwards has to
        // be held by the form itself.
        TFImage image(Messages);
        MakeImage(image, width, height, bpp, value, fileName);
        Form.FillFromImage(image);
    }
    // The shown vertical axis; the other one waits hidden.
    QAbstractAxis* LeftAxis() const {
        // Null if no vertical axis is visible. Two visible ones are reported with EXPECT, since
        // the ASSERT macros return without a value and cannot be used in a function that returns
        // one.
        QAbstractAxis* shown = nullptr;
        for (QAbstractAxis* axis : Form.Chart()->axes(Qt::Vertical))
            if (axis->isVisible()) {
                EXPECT_EQ(shown, nullptr) << "two vertical axes shown";
                shown = axis;
            }
        return shown;
    }
    // In the order of the series numbers: grey first, then red, green and blue, and the intensity
    // last. The tests compare the whole list, so a series left visible by mistake fails as well.
    std::vector<bool> Visible() const {
        return {Form.Series1->isVisible(), Form.Series2->isVisible(), Form.Series3->isVisible(),
                Form.Series4->isVisible(), Form.Series5->isVisible()};
    }

    // Declared before Form, which receives it in its constructor: members are built in this order
    // and destroyed in reverse, so the sink outlives the form.
    TRecordingSink Messages;
    TfrmHistogram Form{Messages};
    TTempDir Files;
};

// The drawn heights of an upper line, one per bin (every other point of the stairs).
std::vector<double> DrawnHeights(const QXYSeries* line) {
    std::vector<double> heights;
    // Both points of a stair have the same height, so one of each pair is enough: 512 points give
    // 256 heights.
    for (int i = 0; i < line->count(); i += 2)
        heights.push_back(line->at(i).y());
    return heights;
}

} // namespace

TEST_F(HistogramFormTest, GreyBinsRunFromZeroToTheMaximumInSampleUnits) {
    // Sample x of 256 holds the value whose bin is x, up to 4095.
    Fill(256, 1, 16, [](int x, int, int) { return std::nearbyint(x * 4095.0 / 255); });
    EXPECT_TRUE(Messages.Messages().empty());
    const QList<QPointF>& bins = Form.Bins(1);
    ASSERT_EQ(bins.size(), 256);
    // There are 256 bins but 255 steps between them, so the last bin stands on the maximum itself.
    // A step is 4095 / 255 = 16.06; sample 1 holds 16, which is 0.996 steps and must be rounded to
    // bin 1, not cut down to bin 0.
    for (int i = 0; i < 256; ++i) {
        EXPECT_DOUBLE_EQ(bins[i].x(), i * 4095.0 / 255) << i;
        EXPECT_EQ(bins[i].y(), 1) << i;
    }
    EXPECT_DOUBLE_EQ(bins.last().x(), 4095);
    EXPECT_EQ(Visible(), (std::vector<bool>{true, false, false, false, false}));
    EXPECT_FALSE(Form.cmbHistogramType->isEnabled());
    EXPECT_EQ(Form.Chart()->title(), "Histogram - m31.tif");
    // Every bin holds 1 here, so no floor is passed for empty bins; the 48-bit test has empty ones
    // and passes LogChartFloor.
    EXPECT_EQ(Form.Series1->upperSeries()->points(), StairLine(bins));
    // value(0) gives null for an empty list, and the cast gives null for another kind of axis, so
    // the ASSERT below catches both before the axis is used.
    auto* axisX = qobject_cast<QValueAxis*>(Form.Chart()->axes(Qt::Horizontal).value(0));
    ASSERT_NE(axisX, nullptr);
    EXPECT_DOUBLE_EQ(axisX->max(), 4095);
    EXPECT_EQ(axisX->titleText(), "Pixel Value");
    EXPECT_EQ(LeftAxis()->titleText(), "Frequency");
}

TEST_F(HistogramFormTest, ZerosGiveEmptyBinsDrawnOnTheAxisFloor) {
    Fill(5, 4, 32, [](int, int, int) { return 0; });
    const QList<QPointF>& bins = Form.Bins(1);
    ASSERT_EQ(bins.size(), 256);
    // With a maximum of 0 there is no range to divide, and the bins fall back to steps of 1, from
    // 0 to 255. The 20 zero samples are not counted, not even in bin 0, whereas an image with a
    // nonzero maximum does count its zeros there.
    EXPECT_EQ(bins.last().x(), 255);
    EXPECT_EQ(HighestPoint(bins), 0);
    // Log axis: empty bins sit on the floor the axis can show; linear: on 0.
    EXPECT_EQ(DrawnHeights(Form.Series1->upperSeries()), std::vector<double>(256, LogChartFloor));
    Form.btnLog->click();
    EXPECT_EQ(DrawnHeights(Form.Series1->upperSeries()), std::vector<double>(256, 0));
}

TEST_F(HistogramFormTest, LogButtonSwapsTheLeftAxisAndTwoPressesReturnToLog) {
    Fill(4, 4, 16, [](int x, int y, int) { return x + 4 * y; });
    EXPECT_TRUE(Form.LogScale());
    EXPECT_TRUE(Form.btnLog->isChecked());
    EXPECT_NE(qobject_cast<QLogValueAxis*>(LeftAxis()), nullptr);
    // A title set by the user belongs to the chart and not to one of the two axes, so it has to
    // move to the other axis at each swap.
    LeftAxis()->setTitleText("Pixels");
    Form.btnLog->click();
    EXPECT_FALSE(Form.LogScale());
    EXPECT_FALSE(Form.btnLog->isChecked());
    EXPECT_NE(qobject_cast<QValueAxis*>(LeftAxis()), nullptr);
    EXPECT_EQ(LeftAxis()->titleText(), "Pixels");
    // Each series must hang on exactly the horizontal axis and the shown vertical one. A series
    // still attached to the hidden axis would be drawn to the wrong scale.
    for (QAbstractSeries* series : Form.Chart()->series())
        EXPECT_EQ(series->attachedAxes(),
                  (QList<QAbstractAxis*>{Form.Chart()->axes(Qt::Horizontal)[0], LeftAxis()}));
    Form.btnLog->click();
    EXPECT_TRUE(Form.LogScale());
    EXPECT_TRUE(Form.btnLog->isChecked());
    EXPECT_NE(qobject_cast<QLogValueAxis*>(LeftAxis()), nullptr);
    EXPECT_EQ(LeftAxis()->titleText(), "Pixels");
}

TEST_F(HistogramFormTest, Colour48BitBinsReach65535AndIntensityIsTheMeanOfTheCounts) {
    // Two pixels: red 0 and 65535, green 65535 twice, blue 128 (bin 0) and 32896 (bin 128).
    Fill(2, 1, 48, [](int x, int, int c) {
        // Indexed by pixel, then by channel. A bin is 65535 / 255 = 257 wide, so blue 128 is 0.498
        // steps and goes to bin 0, while 32896 is exactly 128 steps.
        const double values[2][3] = {{0, 65535, 128}, {65535, 65535, 32896}};
        return values[x][c];
    });
    const QList<QPointF>& red = Form.Bins(2);
    ASSERT_EQ(red.size(), 256);
    EXPECT_DOUBLE_EQ(red.last().x(), 65535);
    EXPECT_DOUBLE_EQ(red[1].x(), 257);
    const auto count = [&](int series, int bin) { return Form.Bins(series)[bin].y(); };
    EXPECT_EQ(count(2, 0), 1);
    EXPECT_EQ(count(2, 255), 1);
    EXPECT_EQ(count(3, 255), 2);
    EXPECT_EQ(count(4, 0), 1);
    EXPECT_EQ(count(4, 128), 1);
    // The intensity averages the three channels' counts bin by bin, not the pixels' values. Bin 0
    // has 1 red, 0 green and 1 blue, hence 2/3; bin 128 has one blue, hence 1/3; bin 255 has 1 red
    // and 2 green, hence 1.
    EXPECT_DOUBLE_EQ(count(5, 0), 2.0 / 3);
    EXPECT_DOUBLE_EQ(count(5, 128), 1.0 / 3);
    EXPECT_DOUBLE_EQ(count(5, 255), 1);
    EXPECT_EQ(HighestPoint(Form.Bins(5).mid(1, 127)), 0);
    EXPECT_TRUE(Form.cmbHistogramType->isEnabled());
    EXPECT_EQ(Form.cmbHistogramType->currentText(), "RGB");
    EXPECT_EQ(Visible(), (std::vector<bool>{false, true, true, true, false}));
    EXPECT_EQ(Form.Series2->points(), StairLine(red, LogChartFloor));
}

TEST_F(HistogramFormTest, ChannelChoiceShowsItsSeriesAndTheNextFillingResetsToRGB) {
    Fill(3, 3, 24, [](int x, int, int c) { return 40 * x + c; });
    // Row i is what Visible() must return for entry i of the channel box: 0 shows the three
    // colours together, 1 to 3 one colour each, and 4 the intensity.
    const std::vector<std::vector<bool>> shown = {{false, true, true, true, false},
                                                  {false, true, false, false, false},
                                                  {false, false, true, false, false},
                                                  {false, false, false, true, false},
                                                  {false, false, false, false, true}};
    // Filling leaves the box at 0, and a combo box signals only a real change, so the round starts
    // at 4 and comes back to 0 last.
    for (int type : {4, 1, 2, 3, 0}) {
        Form.cmbHistogramType->setCurrentIndex(type);
        EXPECT_EQ(Visible(), shown[type]) << type;
    }
    // The largest sample is 40 * 2 + 2 = 82, yet the bins reach 255: for 24-bit images the scale
    // is the full byte range, not the image's maximum.
    EXPECT_DOUBLE_EQ(Form.Bins(2).last().x(), 255);
    Form.cmbHistogramType->setCurrentIndex(4);
    Fill(3, 3, 24, [](int, int, int) { return 7; });
    EXPECT_EQ(Form.cmbHistogramType->currentIndex(), 0);
    EXPECT_EQ(Visible(), shown[0]);
}

TEST_F(HistogramFormTest, CaptionAndTitleNameTheImageEvenWithMarkupCharacters) {
    Fill(
        2, 2, 16, [](int x, int, int) { return x; }, "/night/M<1> & M<2>.tif");
    Form.show();
    EXPECT_EQ(Form.windowTitle(), "Histogram - M<1> & M<2>.tif");
    EXPECT_EQ(Form.property("helpContext").toInt(), 540);
    // The chart title is rich text; the options dialog shows it as typed.
    EXPECT_EQ(Form.Chart()->title(), "Histogram - M&lt;1&gt; &amp; M&lt;2&gt;.tif");
    QString shown;
    // The handler has to be in place before the click that opens the dialog. `shown` is checked
    // right after that click, so the dialog must have been answered by the time it returns.
    WhenShown<TfrmChartOpt>([&](TfrmChartOpt* options) {
        shown = options->edtChartTitle->toPlainText();
        options->btnOK->click();
    });
    Form.ToolButton3->click();
    EXPECT_EQ(shown, "Histogram - M<1> & M<2>.tif");
    // Pressing OK without an edit must leave the title as it was. Escaping it a second time would
    // turn &lt; into &amp;lt; and show the markup to the user.
    EXPECT_EQ(Form.Chart()->title(), "Histogram - M&lt;1&gt; &amp; M&lt;2&gt;.tif");
    Form.hide();
}

TEST_F(HistogramFormTest, SaveWritesTheChartAsABitmapAndCopyPutsItOnTheClipboard) {
    Fill(16, 16, 16, [](int x, int y, int) { return x * y; });
    Form.resize(500, 360);
    Form.show();
    // Both sides of each comparison are brought to the same 32-bit format, because images in
    // different formats would not compare equal as a whole.
    const QImage chart = Form.RenderChart().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(chart.size(), Form.Chart1->size());

    const std::string name = Files.File("chart.bmp");
    // Stands in for the file dialog, so that pressing the button saves straight to the temporary
    // directory.
    Form.ChartFile().ChooseSaveName = [&] { return QString::fromStdString(name); };
    Form.btnSave->click();
    FIBITMAP* dib = FreeImage_Load(FIF_BMP, name.c_str());
    ASSERT_NE(dib, nullptr);
    ASSERT_EQ(int(FreeImage_GetWidth(dib)), chart.width());
    ASSERT_EQ(int(FreeImage_GetHeight(dib)), chart.height());
    // Differing pixels are counted and checked once, so a bad file gives one failure and not one
    // for every pixel.
    int differences = 0;
    for (int y = 0; y < chart.height(); ++y)
        for (int x = 0; x < chart.width(); ++x) {
            RGBQUAD pixel;
            // FreeImage counts rows from the bottom and QImage from the top, so row y of the chart
            // is row height - 1 - y of the bitmap.
            FreeImage_GetPixelColor(dib, x, chart.height() - 1 - y, &pixel);
            const QRgb expected = chart.pixel(x, y);
            differences += pixel.rgbRed != qRed(expected) || pixel.rgbGreen != qGreen(expected) ||
                           pixel.rgbBlue != qBlue(expected);
        }
    FreeImage_Unload(dib);
    EXPECT_EQ(differences, 0);

    Form.btnCopy->click();
    EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), chart);
    Form.hide();
}

TEST_F(HistogramFormTest, PrintPutsEachCopyOnItsOwnLandscapePageAndRestoresTheOrientation) {
    Fill(8, 8, 24, [](int x, int y, int c) { return x * 30 + y + c; });
    const std::string pdf = Files.File("chart.pdf");
    bool offered = false;
    // Takes the place of the print dialog. It picks portrait on purpose: the page must still come
    // out landscape, and the printer must be back at portrait afterwards.
    Form.ChartFile().AskPrinter = [&](QPrinter& printer) {
        offered = true;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        printer.setPageOrientation(QPageLayout::Portrait);
        printer.setCopyCount(3);
        return true;
    };
    Form.btnPrint->click();
    ASSERT_TRUE(offered);
    EXPECT_EQ(Form.ChartFile().Printer().pageLayout().orientation(), QPageLayout::Portrait);
    const std::string text = ReadAll(pdf);
    // The character after Page must not be an s; otherwise the PDF's page tree node, of type
    // Pages, would be counted as a page too.
    const std::regex page(R"(/Type\s*/Page[^s])");
    EXPECT_EQ(
        std::distance(std::sregex_iterator(text.begin(), text.end(), page), std::sregex_iterator()),
        3);
    std::smatch box;
    ASSERT_TRUE(
        std::regex_search(text, box, std::regex(R"(/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\])")));
    // The box gives width, then height, in the first page found, and a landscape page is wider
    // than it is high.
    EXPECT_GT(std::stod(box[1]), std::stod(box[2]));

    // A cancelled print dialog prints nothing.
    std::filesystem::remove(pdf);
    // The earlier PDF has just been deleted, so a file found after this press could only have been
    // written by it.
    Form.ChartFile().AskPrinter = [](QPrinter&) { return false; };
    Form.btnPrint->click();
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

TEST_F(HistogramFormTest, ChartOptionsLoadFromTheChartWriteBackOnOKAndNotOnCancel) {
    Fill(4, 4, 16, [](int x, int, int) { return x; });
    QChart& chart = *Form.Chart();
    // These checks run inside the open dialog, before anything is edited, so they see what it
    // loaded from the chart. The edits that follow reach the chart only through OK.
    WhenShown<TfrmChartOpt>([](TfrmChartOpt* options) {
        EXPECT_EQ(options->windowTitle(), "Chart Options");
        EXPECT_EQ(options->edtChartTitle->toPlainText(), "Histogram - m31.tif");
        EXPECT_EQ(options->edtXTitle->text(), "Pixel Value");
        EXPECT_EQ(options->edtYTitle->text(), "Frequency");
        EXPECT_TRUE(options->chkGradient->isChecked());
        for (QCheckBox* check :
             {options->chkXGrid, options->chkXInvert, options->chkYGrid, options->chkYInvert})
            EXPECT_FALSE(check->isChecked());
        options->edtChartTitle->setPlainText("Andromeda\nLRGB");
        options->edtXTitle->setText("Value");
        options->edtYTitle->setText("Count");
        options->chkXGrid->setChecked(true);
        options->chkYInvert->setChecked(true);
        options->chkGradient->setChecked(false);
        options->btnOK->click();
    });
    Form.ToolButton3->click();
    EXPECT_EQ(chart.title(), "Andromeda<br>LRGB"); // rich text, as chart titles are
    EXPECT_EQ(chart.axes(Qt::Horizontal)[0]->titleText(), "Value");
    EXPECT_TRUE(chart.axes(Qt::Horizontal)[0]->isGridLineVisible());
    EXPECT_EQ(LeftAxis()->titleText(), "Count");
    EXPECT_TRUE(LeftAxis()->isReverse());
    // Only the reversal was ticked for the vertical axis, so its grid must stay off: each box
    // writes its own setting.
    EXPECT_FALSE(LeftAxis()->isGridLineVisible());
    EXPECT_FALSE(HasChartGradient(chart));

    WhenShown<TfrmChartOpt>([](TfrmChartOpt* options) {
        // The <br> in the chart's title has to come back as a line feed, or the tag would show up
        // in the text box at the second opening.
        EXPECT_EQ(options->edtChartTitle->toPlainText(), "Andromeda\nLRGB");
        EXPECT_FALSE(options->chkGradient->isChecked());
        options->edtXTitle->setText("Lost");
        options->chkGradient->setChecked(true);
        options->btnCancel->click();
    });
    Form.ToolButton3->click();
    EXPECT_EQ(chart.axes(Qt::Horizontal)[0]->titleText(), "Value");
    EXPECT_FALSE(HasChartGradient(chart));

    // The gradient switched off comes back the same when switched on again.
    const QBrush white = chart.backgroundBrush();
    SetChartGradient(chart, true);
    ASSERT_TRUE(HasChartGradient(chart));
    const QGradientStops stops = chart.backgroundBrush().gradient()->stops();
    EXPECT_EQ(stops.last().second, QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(white.color(), QColor(Qt::white));
}
