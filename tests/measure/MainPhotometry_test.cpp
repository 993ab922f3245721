// Photometry and the line plot driven on the real main window offscreen: clicks on the paint box
// place apertures on the stars of a 16-bit frame, the results list follows, rows go to the report
// and its CSV file; a drawn row is charted by Line Plot.
#include "app/MainWindowFixture.h"
#include "app/PaintBox.h"
#include "app/SelectionOverlay.h"
#include "core/FITS.h"
#include "measure/LinePlotForm.h"
#include "measure/PhotometryForm.h"
#include "measure/PhotometryReportForm.h"
#include "measure/PhotometryResultsForm.h"
#include "view/KivSpin.h"

#include <QAction>
#include <QChart>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace qv;
using namespace qv::test;

namespace {

struct TStar {
    int X, Y;
    double Flux; // a multiple of 256: every sample is a whole number
};

constexpr int FrameWidth = 200, FrameHeight = 150;
const TStar Standard{60, 60, 25600}, Bright{130, 80, 256000};

// A sky of 1000 with stars drawn as a 5 x 5 binomial profile, row 0 at the top.
std::vector<std::uint16_t> StarFramePixels() {
    std::vector<double> pixels(std::size_t(FrameWidth) * FrameHeight, 1000);
    const double b[] = {1, 4, 6, 4, 1};
    for (const TStar& s : {Standard, Bright})
        for (int j = -2; j <= 2; ++j)
            for (int i = -2; i <= 2; ++i)
                pixels[std::size_t(s.Y + j) * FrameWidth + s.X + i] +=
                    s.Flux * b[i + 2] * b[j + 2] / 256;
    return {pixels.begin(), pixels.end()};
}

// The frame as a 16-bit TIFF.
void WriteStarFrame(const std::string& name) {
    const std::vector<std::uint16_t> pixels = StarFramePixels();
    FIBITMAP* dib = FreeImage_AllocateT(FIT_UINT16, FrameWidth, FrameHeight);
    ASSERT_NE(dib, nullptr);
    for (int y = 0; y < FrameHeight; ++y) {
        // FreeImage keeps the bottom row first.
        auto* row =
            reinterpret_cast<std::uint16_t*>(FreeImage_GetScanLine(dib, FrameHeight - 1 - y));
        for (int x = 0; x < FrameWidth; ++x)
            row[x] = pixels[std::size_t(y) * FrameWidth + x];
    }
    SaveBitmap(dib, FIF_TIFF, name);
}

// The frame as a 16-bit FITS file with the cards given before END.
void WriteStarFITS(const std::string& name, const std::vector<std::string>& cards) {
    TFITSHeader header = MakeFITSHeader(16, FrameWidth, FrameHeight, 1, 32768, "");
    header.insert(header.end() - 1, cards.begin(), cards.end());
    const std::vector<std::uint16_t> pixels = StarFramePixels();
    TRecordingSink sink;
    ASSERT_EQ(WriteFITS(sink, name, header, pixels.data(), pixels.size()), 0);
}

void SendMouse(QWidget* box, QEvent::Type type, QPoint p, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
    QMouseEvent event(type, p, box->mapToGlobal(p), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(box, &event);
}

void Press(QWidget* box, QPoint p) {
    SendMouse(box, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    SendMouse(box, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
}

void Drag(QWidget* box, QPoint from, QPoint to) {
    SendMouse(box, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    SendMouse(box, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    SendMouse(box, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// Whether a pixel of the row next to x has the colour (circles are drawn without smoothing).
bool NearColour(const QImage& picture, int x, int y, const QColor& colour) {
    for (int dx = -1; dx <= 1; ++dx)
        if (picture.pixelColor(x + dx, y) == colour) return true;
    return false;
}

std::vector<QStringList> ListRows(const QTreeWidget* list) {
    std::vector<QStringList> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c)
            cells << list->topLevelItem(i)->text(c);
        rows.push_back(cells);
    }
    return rows;
}

class MainPhotometryTest : public MainWindowTest {
protected:
    // The star frame at zoom 2, the photometry tool open.
    TfrmMain& WindowInPhotometryMode() {
        TfrmMain& w = NewWindow();
        const std::string name = Files.File("frame.tif");
        WriteStarFrame(name);
        w.OpenImage(name);
        w.SetCustomZoom(200);
        EXPECT_EQ(w.Zoom(), 2.0f);
        EXPECT_TRUE(w.Action("acnImagePhotometry")->isEnabled());
        w.Action("acnImagePhotometry")->trigger();
        return w;
    }
};

} // namespace

TEST_F(MainPhotometryTest, ClicksOnStarsPlaceAperturesAndListTheirResults) {
    TfrmMain& w = WindowInPhotometryMode();
    ASSERT_TRUE(w.frmPhotometry->isVisible());
    EXPECT_TRUE(w.frmPhotometryResults->isVisible());
    EXPECT_EQ(w.SelectionTool(), stPhotometry);

    // Off-centre clicks (in paint-box pixels, zoom 2) find the stars' centres.
    Press(w.PaintBox1, {2 * Standard.X + 5, 2 * Standard.Y - 3});
    Press(w.PaintBox1, {2 * Bright.X - 4, 2 * Bright.Y + 6});
    Press(w.PaintBox1, {2 * 8, 2 * 70});   // too near the edge
    Press(w.PaintBox1, {2 * 100, 2 * 30}); // sky only
    ASSERT_EQ(w.Apertures().size(), 2u);
    EXPECT_EQ(w.Apertures()[0].CX, Standard.X + 0.5f);
    EXPECT_EQ(w.Apertures()[0].CY, Standard.Y + 0.5f);
    EXPECT_EQ(w.Apertures()[1].CX, Bright.X + 0.5f);
    EXPECT_FALSE(w.Selection1->State().HasSelection);

    const auto rows = ListRows(w.frmPhotometryResults->lstResults);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].mid(0, 5), (QStringList{"0", "60.500", "60.500", "10.000", "0.000"}));
    EXPECT_EQ(rows[0][7], "25600.000");
    EXPECT_EQ(rows[0][8], "1000.000");
    EXPECT_EQ(rows[1].mid(0, 5), (QStringList{"1", "130.500", "80.500", "7.500", "-2.500"}));
    EXPECT_EQ(rows[1][7], "256000.000");

    // The circles are drawn about the centres in the aperture colour, yellow.
    const QImage picture = w.PaintBox1->grab().toImage();
    const int g = 121, h = 121; // round(2 x 60.5)
    for (int r : {20, 40, 60}) {
        EXPECT_TRUE(NearColour(picture, g + r, h, Qt::yellow)) << r;
        EXPECT_TRUE(NearColour(picture, g - r, h, Qt::yellow)) << r;
    }
    EXPECT_FALSE(NearColour(picture, g + 30, h, Qt::yellow));
}

TEST_F(MainPhotometryTest, RadiiKeepTheirOrderAndAperturesTheirCentres) {
    TfrmMain& w = WindowInPhotometryMode();
    Press(w.PaintBox1, {2 * Standard.X, 2 * Standard.Y});
    ASSERT_EQ(w.Apertures().size(), 1u);
    w.frmPhotometry->edtRad2->SetValue(5);
    EXPECT_EQ(w.frmPhotometry->edtRad2->Value(), 12);
    EXPECT_EQ(w.frmPhotometry->edtRad3->Value(), 30);
    w.frmPhotometry->edtRad3->SetValue(7);
    EXPECT_EQ(w.frmPhotometry->edtRad3->Value(), 14);
    const TAperture& a = w.Apertures()[0];
    EXPECT_EQ(a.AnnulusInner, 12);
    EXPECT_EQ(a.AnnulusOuter, 14);
    EXPECT_EQ(a.CX, Standard.X + 0.5f);

    w.frmPhotometry->edtStdStar->SetValue(12.25);
    EXPECT_EQ(w.frmPhotometryResults->lstResults->topLevelItem(0)->text(3), "12.250");
    w.frmPhotometry->btnClear->click();
    EXPECT_TRUE(w.Apertures().empty());
    EXPECT_EQ(w.frmPhotometryResults->lstResults->topLevelItemCount(), 0);
}

TEST_F(MainPhotometryTest, DoubleClickedRowsGoToTheReportAndItsCSV) {
    TfrmMain& w = WindowInPhotometryMode();
    Press(w.PaintBox1, {2 * Standard.X, 2 * Standard.Y});
    Press(w.PaintBox1, {2 * Bright.X, 2 * Bright.Y});
    QTreeWidget* list = w.frmPhotometryResults->lstResults;
    QCoreApplication::processEvents();
    const QRect second = list->visualItemRect(list->topLevelItem(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second.center());
    w.frmPhotometryResults->AddToReport();
    EXPECT_TRUE(w.frmPhotometryReport->isVisible());
    const TPhotReport report = w.frmPhotometryReport->Rows();
    ASSERT_EQ(report.size(), 2u);
    EXPECT_EQ(report[0], report[1]);
    EXPECT_EQ(report[0][0], "frame.tif");
    EXPECT_EQ(report[0][1], "130.500");
    EXPECT_EQ(report[0][3], "7.500");

    const std::string csv = Files.File("report.csv");
    w.frmPhotometryReport->SaveReport(QString::fromStdString(csv));
    const std::string line = "frame.tif," + list->topLevelItem(1)->text(1).toStdString() + "," +
                             list->topLevelItem(1)->text(2).toStdString() + ",7.500,-2.500," +
                             list->topLevelItem(1)->text(5).toStdString() + "," +
                             list->topLevelItem(1)->text(6).toStdString() +
                             ",256000.000,1000.000," +
                             list->topLevelItem(1)->text(9).toStdString() + "\r\n";
    EXPECT_EQ(ReadAll(csv), line + line);

    // Closing the tool ends photometry mode: the apertures and the results go.
    w.frmPhotometry->close();
    EXPECT_TRUE(w.Apertures().empty());
    EXPECT_FALSE(w.frmPhotometryResults->isVisible());
    EXPECT_EQ(w.SelectionTool(), stRectangle);
    EXPECT_EQ(w.frmPhotometryReport->Rows().size(), 2u);
}

TEST_F(MainPhotometryTest, LinePlotChartsTheDrawnRow) {
    TfrmMain& w = NewWindow();
    const std::string name = Files.File("frame.tif");
    WriteStarFrame(name);
    w.OpenImage(name);
    w.SetCustomZoom(200);
    w.Action("acnEditSelectHorzLine")->trigger();
    Drag(w.PaintBox1, {20, 2 * Standard.Y + 1}, {50, 2 * Standard.Y + 1});
    ASSERT_TRUE(w.Action("acnImageLinePlot")->isEnabled());
    w.Action("acnImageLinePlot")->trigger();
    ASSERT_TRUE(w.frmLinePlot->isVisible());
    const QList<QPointF>& samples = w.frmLinePlot->Samples(1);
    ASSERT_EQ(samples.size(), FrameWidth);
    // Through the standard's centre: 1000 + flux x 6 x 6 / 256 at its column.
    EXPECT_EQ(samples[Standard.X], QPointF(Standard.X, 1000 + Standard.Flux * 36 / 256));
    EXPECT_EQ(samples[0], QPointF(0, 1000));
    EXPECT_TRUE(w.frmLinePlot->Chart()->title().endsWith("0, 60 - 199, 60"));
}

TEST_F(MainPhotometryTest, GainAndReadNoiseComeFromTheHeaderOrElseTheSettings) {
    // A sky without noise: the S/N is the star's own, sqrt(count x gain), until the read noise
    // sets a floor under the sky's spread.
    TfrmMain& w = WindowInPhotometryMode();
    TfrmPhotometry& tool = *w.frmPhotometry;
    const auto snr = [&] { return w.frmPhotometryResults->lstResults->topLevelItem(0)->text(5); };
    const auto error = [&] { return w.frmPhotometryResults->lstResults->topLevelItem(0)->text(9); };
    // A FITS frame may be shown with its first row at the bottom.
    const auto clickStandard = [&] {
        w.SetCustomZoom(200);
        const int row = w.PaintBox1->RowsFlipped() ? FrameHeight - 1 - Standard.Y : Standard.Y;
        Press(w.PaintBox1, {2 * Standard.X, 2 * row});
        ASSERT_EQ(w.Apertures().size(), 1u);
    };
    clickStandard();
    EXPECT_EQ(tool.edtGain->Value(), 1);
    EXPECT_EQ(tool.edtReadNoise->Value(), 0);
    EXPECT_EQ(snr(), "160.000");
    tool.edtGain->SetValue(4);
    EXPECT_EQ(snr(), "320.000");
    EXPECT_EQ(error(), "0.003"); // 1.0857 / 320
    tool.edtReadNoise->SetValue(10);
    const double withReadNoise = snr().toDouble();
    EXPECT_GT(withReadNoise, 200);
    EXPECT_LT(withReadNoise, 300);

    // EGAIN before GAIN (here a camera's amplifier setting), RDNOISE before the settings.
    const std::string fits = Files.File("frame.fits");
    WriteStarFITS(fits, {RealCard("GAIN", 120), RealCard("EGAIN", 4), RealCard("RDNOISE", 0)});
    tool.edtGain->SetValue(1);
    w.OpenImage(fits);
    ASSERT_TRUE(tool.isVisible());
    clickStandard();
    EXPECT_EQ(snr(), "320.000");
    // A gain the header cannot mean (0) leaves the settings' figure.
    WriteStarFITS(fits, {RealCard("GAIN", 0)});
    tool.edtReadNoise->SetValue(0);
    w.OpenImage(fits);
    clickStandard();
    EXPECT_EQ(snr(), "160.000");
}
