// The Surface Plot window drawing with OpenGL: frames read back from the drawing area show the
// background, the peak in its ramp colour where the view projects it, and change as the plot is
// turned, rendered, coloured and lit; Save writes the frame as a BMP file and Copy puts it.
#include "surface/ThreeDPlotForm.h"
#include "surface/ThreeDPlotView.h"

#include "core/fimage.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMatrix4x4>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

// A 65 x 49 grey image with one round peak at (32, 24), the middle of a 64 x 48 selection.
void MakePeakImage(TFImage& image, bool flat = false) {
    ASSERT_EQ(image.AllocateGrey(65, 49, 72, 72, 16), 0);
    for (int y = 0; y < 49; ++y)
        for (int x = 0; x < 65; ++x) {
            const double r2 = (x - 32) * (x - 32) + (y - 24) * (y - 24);
            image.SetGrey16(x, y, flat ? 500 : std::llround(1000 + 30000 * std::exp(-r2 / 120)));
        }
}

int Distance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

int CountDifferent(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

const QRgb Background = qRgb(128, 153, 178);

class ThreeDPlotTest : public ::testing::Test {
protected:
    void Open(bool flat = false) {
        MakePeakImage(Image, flat);
        Plot = std::make_unique<TfrmThreeDPlot>(Messages);
        Plot->SetSelection(Image, 64, 48, 0, 0);
        Plot->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Plot.get()));
        // No context on this machine is a failure: the plot cannot be shown at all.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Plot->glPlot->ContextValid(); }))
            << "no OpenGL context";
    }

    // Lets queued faults arrive, then reads the frame back.
    QImage Frame() {
        QCoreApplication::processEvents();
        return Plot->Frame().convertToFormat(QImage::Format_RGB32);
    }

    // Where a plot point lands in the frame, with the view as it stands.
    QPoint Project(float x, float y, float z) const {
        const TThreeDPlotView& v = *Plot->glPlot;
        const QSize size = v.size() * v.devicePixelRatio();
        QMatrix4x4 m;
        m.perspective(45, float(size.width()) / size.height(), 5, 500);
        m.translate(0, -10, float(v.View.Distance));
        m.rotate(float(v.View.Pitch), 1, 0, 0);
        m.rotate(float(v.View.Yaw), 0, 1, 0);
        const QVector3D ndc = m.map(QVector3D(x, y, z));
        return {int((ndc.x() + 1) / 2 * size.width()), int((1 - ndc.y()) / 2 * size.height())};
    }

    QRgb PeakColour(const QImage& frame) const {
        const QPoint p = Project(0, float(Plot->glPlot->Settings.Height), 0);
        // A little below the very top, on the slope facing the viewer.
        return frame.pixel(p.x(), p.y() + 3);
    }

    void Drag(Qt::MouseButton button, QPoint from, QPoint to) {
        QWidget* area = Plot->glPlot;
        QMouseEvent press(QEvent::MouseButtonPress, from, area->mapToGlobal(from), button, button,
                          Qt::NoModifier);
        QApplication::sendEvent(area, &press);
        QMouseEvent move(QEvent::MouseMove, to, area->mapToGlobal(to), Qt::NoButton, button,
                         Qt::NoModifier);
        QApplication::sendEvent(area, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, to, area->mapToGlobal(to), button,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(area, &release);
    }

    TRecordingSink Messages;
    TFImage Image{Messages};
    std::unique_ptr<TfrmThreeDPlot> Plot;
};

} // namespace

TEST_F(ThreeDPlotTest, WindowStartsWithTheSettingsOfItsTable) {
    Open();
    EXPECT_EQ(Plot->windowTitle(), "Surface Plot");
    EXPECT_TRUE(Plot->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(Plot->PageControl1->width(), 199);
    EXPECT_EQ(Plot->radChart->checkedButton()->text(), "Smooth surface");
    EXPECT_EQ(Plot->radRender->checkedButton()->text(), "Smooth shading");
    EXPECT_EQ(Plot->trkHeight->minimum(), 10);
    EXPECT_EQ(Plot->trkHeight->maximum(), 35);
    EXPECT_EQ(Plot->trkHeight->value(), 25);
    EXPECT_EQ(Plot->trkShininess->value(), 50);
    EXPECT_EQ(Plot->trkX->value(), -2);
    EXPECT_EQ(Plot->trkY->value(), 34);
    EXPECT_EQ(Plot->trkZ->value(), 45);
    EXPECT_EQ(Plot->cmbPalette->currentText(), "Green to Red");
    EXPECT_TRUE(Plot->radPolyColor->isChecked());
    EXPECT_TRUE(Plot->glPlot->Settings == TSurfaceSettings());
    EXPECT_TRUE(Plot->glPlot->View == TSurfaceView());
    // Swatches of the starting colours: background, axes, polygon, vertices, lights.
    // Each fraction of the single-precision colour times 255, rounded (0.7 is just below 0.7).
    const QRgb swatches[] = {qRgb(128, 153, 178), qRgb(255, 255, 255), qRgb(51, 204, 255),
                             qRgb(51, 204, 255),  qRgb(153, 178, 255), qRgb(178, 229, 255),
                             qRgb(178, 204, 255), qRgb(255, 255, 255), qRgb(255, 255, 255),
                             qRgb(77, 77, 77)};
    ASSERT_EQ(Plot->ColourButtons().size(), std::size(swatches));
    for (std::size_t k = 0; k < std::size(swatches); ++k) {
        const auto& b = Plot->ColourButtons()[k];
        EXPECT_EQ(b.Swatch->palette().color(QPalette::Window).rgb(), swatches[k])
            << b.Button->text().toStdString();
        EXPECT_EQ(b.Swatch->size(), QSize(25, 25));
    }
}

TEST_F(ThreeDPlotTest, PeakShowsItsRampColourWhereTheViewProjectsItOnTheBackground) {
    Open();
    QImage frame = Frame();
    ASSERT_EQ(frame.size(), Plot->glPlot->size() * Plot->glPlot->devicePixelRatio());
    EXPECT_LE(Distance(frame.pixel(2, 2), Background), 1);
    EXPECT_LE(Distance(frame.pixel(frame.width() - 3, frame.height() - 3), Background), 1);
    // The polygon colour, lit: more blue than red.
    QRgb peak = PeakColour(frame);
    EXPECT_GT(qBlue(peak), qRed(peak) + 60) << std::hex << peak;

    Plot->radPalColor->setChecked(true); // Green to Red: the top red
    frame = Frame();
    peak = PeakColour(frame);
    EXPECT_GT(qRed(peak), 200) << std::hex << peak;
    EXPECT_LT(qGreen(peak), 100) << std::hex << peak;
    EXPECT_LT(qBlue(peak), 100) << std::hex << peak;

    Plot->cmbPalette->setCurrentText("Fire"); // the top white, the floor red
    frame = Frame();
    peak = PeakColour(frame);
    EXPECT_GT(qMin(qMin(qRed(peak), qGreen(peak)), qBlue(peak)), 200) << std::hex << peak;
    // Grid point (2, 40), on the floor at the near side.
    const QRgb floor = frame.pixel(Project(-15, 0, 8));
    EXPECT_GT(qRed(floor), 2 * qGreen(floor) + 40) << std::hex << floor;
    EXPECT_LT(qBlue(floor), 60) << std::hex << floor;
    EXPECT_TRUE(Messages.Texts().empty());
}

TEST_F(ThreeDPlotTest, EveryControlRedrawsTheFrame) {
    Open();
    // The light indicator in sight, in front of the plot.
    Plot->trkY->setValue(0);
    const QImage start = Frame();
    struct TChange {
        const char* Name;
        std::function<void()> Do, Undo;
    };
    auto* t = this;
    const TChange changes[] = {
        {"stepped", [t] { t->Plot->radChart->button(1)->setChecked(true); },
         [t] { t->Plot->radChart->button(0)->setChecked(true); }},
        {"tower", [t] { t->Plot->radChart->button(2)->setChecked(true); },
         [t] { t->Plot->radChart->button(0)->setChecked(true); }},
        {"flat shading", [t] { t->Plot->radRender->button(1)->setChecked(true); },
         [t] { t->Plot->radRender->button(0)->setChecked(true); }},
        {"wireframe", [t] { t->Plot->radRender->button(2)->setChecked(true); },
         [t] { t->Plot->radRender->button(0)->setChecked(true); }},
        {"height", [t] { t->Plot->trkHeight->setValue(12); },
         [t] { t->Plot->trkHeight->setValue(25); }},
        {"grid", [t] { t->Plot->chkGrid->setChecked(true); },
         [t] { t->Plot->chkGrid->setChecked(false); }},
        {"axes", [t] { t->Plot->chkShowAxes->setChecked(false); },
         [t] { t->Plot->chkShowAxes->setChecked(true); }},
        {"vertex colours", [t] { t->Plot->radVertexColor->setChecked(true); },
         [t] { t->Plot->radPolyColor->setChecked(true); }},
        {"shininess", [t] { t->Plot->trkShininess->setValue(100); },
         [t] { t->Plot->trkShininess->setValue(50); }},
        {"light", [t] { t->Plot->trkX->setValue(60); }, [t] { t->Plot->trkX->setValue(-2); }},
        {"light indicator", [t] { t->Plot->chkShowLight->setChecked(false); },
         [t] { t->Plot->chkShowLight->setChecked(true); }},
    };
    for (const TChange& c : changes) {
        c.Do();
        EXPECT_GT(CountDifferent(start, Frame()), 20) << c.Name;
        c.Undo();
        EXPECT_EQ(CountDifferent(start, Frame()), 0) << c.Name << " undone";
    }
    // Wireframe leaves the background between the lines; flat and smooth shading fill alike.
    const auto background = [](const QImage& f) {
        int n = 0;
        for (int y = 0; y < f.height(); ++y)
            for (int x = 0; x < f.width(); ++x) n += Distance(f.pixel(x, y), Background) <= 1;
        return n;
    };
    Plot->radRender->button(2)->setChecked(true);
    const int wire = background(Frame());
    Plot->radRender->button(1)->setChecked(true);
    EXPECT_GT(wire, background(Frame()) + 2000);
    EXPECT_TRUE(Messages.Texts().empty());
}

TEST_F(ThreeDPlotTest, DraggingTurnsAndMovesThePlot) {
    Open();
    const QImage start = Frame();
    // Left button: sideways by 100 pixels turns 50 degrees; the frame changes.
    Drag(Qt::LeftButton, {100, 100}, {200, 120});
    EXPECT_DOUBLE_EQ(Plot->glPlot->View.Yaw, 95);
    EXPECT_DOUBLE_EQ(Plot->glPlot->View.Pitch, 55);
    const QImage turned = Frame();
    EXPECT_GT(CountDifferent(start, turned), 1000);
    // Round more than once: the yaw stays within 0...360.
    for (int k = 0; k < 4; ++k) Drag(Qt::LeftButton, {10, 100}, {300, 100});
    EXPECT_DOUBLE_EQ(Plot->glPlot->View.Yaw, 95 + 4 * 145 - 360 * 1);
    // Right button: upwards moves the plot away until -100.
    Drag(Qt::RightButton, {100, 300}, {100, 10});
    EXPECT_EQ(Plot->glPlot->View.Distance, -100);
    // A move without a button pressed first turns nothing.
    const TSurfaceView before = Plot->glPlot->View;
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Plot->glPlot, &move);
    EXPECT_TRUE(Plot->glPlot->View == before);
}

TEST_F(ThreeDPlotTest, ColourButtonsTakeTheChosenColour) {
    Open();
    Plot->ChooseColor = [](const QColor&) { return QColor(200, 0, 0); };
    const auto& background = Plot->ColourButtons()[0];
    ASSERT_EQ(background.Button->text(), "Background");
    background.Button->click();
    EXPECT_EQ(background.Swatch->palette().color(QPalette::Window).rgb(), qRgb(200, 0, 0));
    EXPECT_LE(Distance(Frame().pixel(2, 2), qRgb(200, 0, 0)), 1);
    // Cancelled: nothing changes.
    Plot->ChooseColor = [](const QColor&) { return QColor(); };
    Plot->ColourButtons()[2].Button->click();
    EXPECT_EQ(Plot->glPlot->Settings.PolygonColour, TSurfaceSettings().PolygonColour);
}

TEST_F(ThreeDPlotTest, SaveWritesTheFrameAsABitmapAndCopyPutsIt) {
    Open();
    TTempDir dir;
    const QString name = QString::fromStdString(dir.File("plot.bmp"));
    Plot->ChooseSaveName = [&] { return name; };
    Plot->btnSave->click();
    const QImage frame = Frame();
    const QByteArray bytes = QByteArray::fromStdString(ReadAll(name.toStdString()));
    ASSERT_GT(bytes.size(), 54);
    EXPECT_EQ(bytes.left(2), "BM");
    EXPECT_EQ(bytes[28], 24);
    const QImage saved(name, "BMP");
    ASSERT_EQ(saved.size(), frame.size());
    EXPECT_EQ(CountDifferent(saved.convertToFormat(QImage::Format_RGB32), frame), 0);

    Plot->btnCopy->click();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->data("image/bmp"), bytes);

    // Cancelled dialog: no file.
    Plot->ChooseSaveName = [] { return QString(); };
    std::filesystem::remove(name.toStdString());
    Plot->btnSave->click();
    EXPECT_FALSE(std::filesystem::exists(name.toStdString()));
    // A folder that does not exist: the reason shows.
    Plot->Save(QString::fromStdString(dir.File("none/plot.bmp")));
    ASSERT_EQ(Messages.Texts().size(), 1u);
    EXPECT_NE(Messages.Texts()[0].find("cannot be saved"), std::string::npos);
}

TEST_F(ThreeDPlotTest, FlatSelectionShowsTheErrorOfItsChartTypeAndOnlyTheBackground) {
    Open(true);
    QImage frame = Frame();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Messages.Texts().empty(); }));
    EXPECT_EQ(Messages.Texts(),
              std::vector<std::string>{"An error has occured. Please note error number: 9006."});
    for (const QPoint p : {QPoint(2, 2), Project(0, 0, 0), Project(0, 12, 0)})
        EXPECT_LE(Distance(frame.pixel(p), Background), 1);
    Plot->radChart->button(2)->setChecked(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Messages.Texts().size() == 2; }));
    EXPECT_EQ(Messages.Texts()[1], "An error has occured. Please note error number: 9008.");
    EXPECT_FALSE(Plot->glPlot->HasPlot());
}
