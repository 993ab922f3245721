// The main window's photometry mode: while the photometry tool window is open, a click on a star
// places an aperture there; the apertures are drawn over the picture with their numbers, and
// their results go to the results window after every computation. The main window owns the
// apertures; the list empties with a new image and when the tool window closes.
#include "main.h"

#include "app/PaintBox.h"
#include "app/SelectionOverlay.h"
#include "measure/PhotometryChartForm.h"
#include "measure/PhotometryForm.h"
#include "measure/PhotometryReportForm.h"
#include "measure/PhotometryResultsForm.h"
#include "view/ViewOrientation.h"

#include <QAction>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <cmath>

namespace qv {
namespace {

int RoundToInt(long double v) {
    return static_cast<int>(std::lround(std::nearbyint(v)));
}

// The tool window's settings, with the camera's gain and read noise from the image's header
// where it has them.
TPhotometrySettings SettingsFor(const TfrmPhotometry& tool, const TFImage& image) {
    TPhotometrySettings settings = tool.Settings();
    settings.Camera = CameraNoiseOf(image.Header, settings.Camera);
    return settings;
}

} // namespace

void TfrmMain::CreatePhotometry() {
    frmPhotometryChart = new TfrmPhotometryChart(this);
    frmPhotometryReport = new TfrmPhotometryReport(*FMessages, *frmPhotometryChart, this);
    frmPhotometryResults = new TfrmPhotometryResults(*frmPhotometryReport, this);
    frmPhotometry = new TfrmPhotometry(this);
    connect(frmPhotometry, &TfrmPhotometry::Shown, this, &TfrmMain::EnterPhotometryMode);
    connect(frmPhotometry, &TfrmPhotometry::Closed, this, &TfrmMain::LeavePhotometryMode);
    connect(frmPhotometry, &TfrmPhotometry::RestyleApertures, this, [this] {
        RestyleApertures(GreyPlaneOf(*FImage), FApertures, frmPhotometry->Radii(),
                         frmPhotometry->ApertureColour(), SettingsFor(*frmPhotometry, *FImage));
        ShowPhotometryResults();
    });
    connect(frmPhotometry, &TfrmPhotometry::ComputeApertures, this, &TfrmMain::ComputeAllApertures);
    connect(frmPhotometry, &TfrmPhotometry::ClearApertures, this, &TfrmMain::ClearApertures);
    connect(PaintBox1, &TPaintBox::MouseDown, this, &TfrmMain::PhotometryMouseDown);
    connect(PaintBox1, &TPaintBox::PaintOverlay, this, &TfrmMain::PaintApertures);

    connect(Action("acnImagePhotometry"), &QAction::triggered, this, [this] {
        frmPhotometry->move(FPhotometryPos);
        frmPhotometryResults->move(FPhotometryResultsPos);
        frmPhotometry->show();
        frmPhotometry->raise();
        frmPhotometryResults->show();
    });
    connect(Action("acnViewPhotResults"), &QAction::triggered, this, [this] {
        frmPhotometryResults->move(FPhotometryResultsPos);
        frmPhotometryResults->show();
        frmPhotometryResults->raise();
    });
    connect(Action("acnViewPhotometryReport"), &QAction::triggered, this,
            [this] { ShowToolWindow(frmPhotometryReport); });
}

void TfrmMain::EnterPhotometryMode() {
    if (SelectionTool() != stPhotometry) FToolBeforePhotometry = SelectionTool();
    Selection1->ClearSelection();
    Selection1->SetTool(stPhotometry);
    UpdateSelectionActions();
    ComputeAllApertures();
}

void TfrmMain::LeavePhotometryMode() {
    KeepPhotometryPlaces();
    ClearApertures();
    if (SelectionTool() == stPhotometry) Selection1->SetTool(FToolBeforePhotometry);
    Selection1->ClearSelection();
    UpdateSelectionActions();
    frmPhotometryResults->close();
}

void TfrmMain::KeepPhotometryPlaces() {
    if (frmPhotometry && frmPhotometry->isVisible()) FPhotometryPos = frmPhotometry->pos();
    if (frmPhotometryResults && frmPhotometryResults->isVisible())
        FPhotometryResultsPos = frmPhotometryResults->pos();
}

void TfrmMain::PhotometryMouseDown(int x, int y, Qt::MouseButton button) {
    if (button != Qt::LeftButton || SelectionTool() != stPhotometry || !frmPhotometry->isVisible())
        return;
    const long double zoom = PaintBox1->Zoom();
    const int ix = RoundToInt(x / zoom);
    const int iy =
        ViewRowToImageRow(RoundToInt(y / zoom), FImage->Height, PaintBox1->RowsFlipped());
    // A click off a star, or too near the edge for the annulus, adds nothing.
    if (!AddAperture(GreyPlaneOf(*FImage), FApertures, ix, iy, frmPhotometry->Radii(),
                     frmPhotometry->ApertureColour(), SettingsFor(*frmPhotometry, *FImage)))
        return;
    ShowPhotometryResults();
}

void TfrmMain::ComputeAllApertures() {
    ComputeApertures(GreyPlaneOf(*FImage), FApertures, SettingsFor(*frmPhotometry, *FImage));
    ShowPhotometryResults();
}

void TfrmMain::ClearApertures() {
    FApertures.clear();
    ShowPhotometryResults();
}

void TfrmMain::ShowPhotometryResults() {
    const std::string separator = QLocale().decimalPoint().toStdString();
    frmPhotometryResults->SetResults(PhotometryResultRows(FApertures, separator), FImage->FileName);
    PaintBox1->update();
}

void TfrmMain::PaintApertures(QPainter& painter) const {
    if (!frmPhotometry->isVisible() || FApertures.empty()) return;
    const long double zoom = PaintBox1->Zoom();
    const int height = FImage->Height;
    const bool flipped = PaintBox1->RowsFlipped();
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setBrush(Qt::NoBrush);
    painter.setFont(QFont(QStringLiteral("Arial")));
    const QFontMetrics metrics = painter.fontMetrics();
    const int bottom = RoundToInt((height - 1) * zoom);
    for (std::size_t i = 0; i < FApertures.size(); ++i) {
        const TAperture& a = FApertures[i];
        painter.setPen(QColor::fromRgb(a.Colour));
        // A view shown upside down has the centre's row mirrored: row j spans height - j - 1 to
        // height - j there.
        const int g = RoundToInt(zoom * a.CX);
        const int h = RoundToInt(zoom * (flipped ? height - a.CY : a.CY));
        int outer = 0;
        for (const float r : {a.ApertureRadius, a.AnnulusInner, a.AnnulusOuter}) {
            outer = RoundToInt(zoom * r);
            painter.drawEllipse(QPoint(g, h), outer, outer);
        }
        const QString label = QString::number(i);
        const int textHeight = metrics.height();
        int top = h + outer + 2;
        if (bottom < top + textHeight) top = h - outer - textHeight - 2;
        painter.drawText(g - metrics.horizontalAdvance(label) / 2, top + metrics.ascent(), label);
    }
    painter.restore();
}

} // namespace qv
