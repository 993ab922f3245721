// The line plot window's channels and picture, and the photometry report's chart, workbook
// export and chart options, driven through their controls offscreen.
#include "core/errors.h"
#include "measure/ChartFile.h"
#include "measure/ChartOptForm.h"
#include "measure/LinePlotForm.h"
#include "measure/PhotometryChartForm.h"
#include "measure/PhotometryReportForm.h"
#include "support/TempDir.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineSeries>
#include <QScatterSeries>
#include <QUrl>
#include <QValueAxis>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

// The order is intensity, red, green, blue. A series keeps its own visibility flag, so this works
// although the plot window is never shown.
std::vector<bool> Shown(const TfrmLinePlot& plot) {
    return {plot.Series1->isVisible(), plot.Series2->isVisible(), plot.Series3->isVisible(),
            plot.Series4->isVisible()};
}

// Only the file and the magnitude matter to these tests; the other cells are fixed filler. The
// magnitude is the third of the nine cells and is passed as text, so a row without one can be made
// with "-".
TPhotReportRow Row(const char* file, const char* magnitude) {
    return PhotReportRow(
        file, {"1.500", "2.500", magnitude, "0.000", "9.000", "0.264", "81.000", "3.000", "0.121"});
}

} // namespace

TEST(LinePlotForm, ChannelListShowsTheChosenSeriesOfAColourLine) {
    TfrmLinePlot plot;
    TLinePlot colour;
    colour.Colour = true;
    colour.EndPoints = "0, 3 - 2, 3";
    colour.Intensity = {85, 2, 0};
    colour.Red = {255, 1, 0};
    colour.Green = {0, 2, 0};
    colour.Blue = {0, 2, 0};
    // The folder is dropped from the title, and the ampersand must come out escaped because the
    // title is rich text, with a <br> before the end points.
    plot.Fill(colour, "/data/m42 & co.tif");
    EXPECT_TRUE(plot.cmbChannel->isEnabled());
    EXPECT_EQ(plot.cmbChannel->currentText(), "Intensity");
    EXPECT_EQ(plot.Chart()->title(), "Line Plot - m42 &amp; co.tif<br>0, 3 - 2, 3");
    EXPECT_EQ(plot.Samples(2), (QList<QPointF>{{0, 255}, {1, 1}, {2, 0}}));
    // RGB shows the three channels without the intensity. Intensity, the initial choice, comes
    // last so that switching back to it is tested too.
    const struct {
        const char* Channel;
        std::vector<bool> Shown;
    } cases[] = {{"RGB", {false, true, true, true}},
                 {"Green", {false, false, true, false}},
                 {"Blue", {false, false, false, true}},
                 {"Intensity", {true, false, false, false}}};
    for (const auto& c : cases) {
        plot.cmbChannel->setCurrentText(c.Channel);
        EXPECT_EQ(Shown(plot), c.Shown) << c.Channel;
    }

    // Red is chosen first so that the grey line has to override it. A grey line has no red
    // samples, and keeping the choice would leave the chart blank.
    plot.cmbChannel->setCurrentText("Red");
    TLinePlot grey;
    grey.EndPoints = "4, 0 - 4, 1";
    grey.Intensity = {7, 9};
    plot.Fill(grey, "g.fits");
    EXPECT_FALSE(plot.cmbChannel->isEnabled());
    EXPECT_EQ(Shown(plot), (std::vector<bool>{true, false, false, false}));
    // Each sample is a step: the last one too.
    EXPECT_EQ(plot.Series1->points(), (QList<QPointF>{{0, 7}, {1, 7}, {1, 9}, {2, 9}}));

    TTempDir folder;
    const QString name = QString::fromStdString(folder.File("plot.bmp"));
    // The saved bitmap takes the size of the chart view, not a fixed one, so it is compared with
    // Chart1 and not with these figures.
    plot.resize(400, 300);
    plot.ChartFile().Save(name);
    QImage saved;
    ASSERT_TRUE(saved.load(name, "BMP"));
    EXPECT_EQ(saved.size(), plot.Chart1->size());

    // A save that cannot be made says why instead of failing silently.
    std::string shown;
    // The handler is replaced to catch the text. The folder "none" was not created, so the file
    // cannot be written.
    plot.ChartFile().ShowFailure = [&](const std::string& failure) { shown = failure; };
    plot.ChartFile().Save(QString::fromStdString(folder.File("none/plot.bmp")));
    EXPECT_NE(shown.find("cannot be saved"), std::string::npos) << shown;
}

TEST(PhotometryReportForm, ChartPlotsTheMagnitudesOrReportsARowWithout) {
    TRecordingSink messages;
    // The chart is declared before the report that uses it, so it is destroyed after the report.
    TfrmPhotometryChart chart;
    TfrmPhotometryReport report(messages, chart);
    report.AddRow(Row("a.fits", "10.000"));
    report.AddRow(Row("b.fits", "9.250"));
    report.AddRow(Row("c.fits", "11.500"));
    report.btnChart->click();
    EXPECT_TRUE(chart.isVisible());
    // x is the row's position in the report, counted from 0. Both series receive the same points,
    // so changing the chart type is only a matter of which one is visible.
    const QList<QPointF> points = {{0, 10}, {1, 9.25}, {2, 11.5}};
    EXPECT_EQ(chart.Series1->points(), points);
    EXPECT_EQ(chart.Series2->points(), points);
    EXPECT_TRUE(chart.Series1->isVisible());
    EXPECT_FALSE(chart.Series2->isVisible());
    EXPECT_TRUE(messages.Messages().empty());

    // The chart is hidden first, so that finding it hidden after the click shows that the click
    // did not open it.
    chart.hide();
    // A single row without a magnitude stops the whole chart: one error is reported, and the
    // series keep the three earlier points instead of a partial set.
    report.AddRow(Row("d.fits", "-"));
    report.btnChart->click();
    EXPECT_FALSE(chart.isVisible());
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].Icon, TMsgIcon::Error);
    EXPECT_EQ(chart.Series1->points(), points);
}

TEST(PhotometryReportForm, OptionsSwitchToScatterAndInvertTheMagnitudes) {
    TfrmPhotometryChart chart;
    chart.SetMagnitudes({10, 9});
    TfrmChartOpt& options = *chart.frmChartOpt;
    options.LoadFromChart(*chart.Chart());
    // The options window is not shown here, so isVisible() would be false for every control in it;
    // isHidden() tells whether this one was hidden explicitly.
    EXPECT_FALSE(options.cmbChartType->isHidden());
    EXPECT_EQ(options.cmbChartType->currentText(), "Line Chart");
    EXPECT_EQ(options.edtYTitle->text(), "Magnitude");
    options.cmbChartType->setCurrentText("Scatter Chart");
    options.chkYInvert->setChecked(true);
    options.SaveToChart(*chart.Chart());
    EXPECT_FALSE(chart.Series1->isVisible());
    EXPECT_TRUE(chart.Series2->isVisible());
    // Reversing the axis puts smaller magnitudes, the brighter stars, at the top: 9 is drawn above
    // 10.
    EXPECT_TRUE(chart.MagnitudeAxis()->isReverse());
    options.LoadFromChart(*chart.Chart());
    EXPECT_EQ(options.cmbChartType->currentText(), "Scatter Chart");

    // A chart of other series has no chart type to choose.
    QChart plain;
    // The chart takes ownership of the series, so it is not deleted here.
    plain.addSeries(new QLineSeries);
    options.LoadFromChart(plain);
    EXPECT_TRUE(options.cmbChartType->isHidden());
}

TEST(PhotometryReportForm, WorkbookOpensInTheSpreadsheetProgramOrTheErrorShows) {
    TRecordingSink messages;
    TfrmPhotometryChart chart;
    TfrmPhotometryReport report(messages, chart);
    TTempDir folder;
    report.WorkbookFolder = QString::fromStdString(folder.Path().string());
    report.AddRow(Row("a.fits", "10.000"));
    QUrl opened;
    // The replacement records the address and reports success, so no spreadsheet program is
    // started by the test.
    report.OpenDocument = [&](const QUrl& url) {
        opened = url;
        return true;
    };
    report.btnExcel->click();
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_EQ(opened.toLocalFile(), report.WorkbookName());
    EXPECT_TRUE(report.WorkbookName().endsWith(".xlsx"));
    // A size above zero shows that the workbook was really written, not merely named.
    EXPECT_GT(QFileInfo(report.WorkbookName()).size(), 0);

    // A false result stands for a system that could not open the workbook. Exactly one message is
    // expected, since the first export left none.
    report.OpenDocument = [](const QUrl&) { return false; };
    report.btnExcel->click();
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].Heading, "Error Establishing Communication");
}
