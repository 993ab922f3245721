/*
 * Copies a small rectangle of the current image's screen bitmap and stretches it over a square
 * picture kept in FPicture, which a label shows. ShowMagnified does the main work: it remembers
 * the pixel, cuts out and draws the part, and switches the zoom controls on. Choosing another zoom
 * runs it again for the remembered pixel. A new showing returns to the first zoom and the prompt
 * text; closing switches the zoom controls off.
 */
#include "MagGlassForm.h"

#include "HelpViewer.h"
#include "QtBitmap.h"
#include "core/fimage.h"
#include "view/Selection.h"
#include "view/ViewOrientation.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QShowEvent>

namespace qv {

namespace {
constexpr int AreaSide = 200;
} // namespace

TfrmMagGlass::TfrmMagGlass(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint),
      FPicture(AreaSide, AreaSide, QImage::Format_RGB32) {
    setObjectName(QStringLiteral("frmMagGlass"));
    setWindowTitle(QStringLiteral("Magnifying Glass"));
    InstallHelpContext(this, MagGlassHelpContext);
    setFixedSize(232, 282);

    grpImage = new QGroupBox(QStringLiteral("Image"), this);
    grpImage->setObjectName(QStringLiteral("grpImage"));
    grpImage->setGeometry(8, 4, 216, 228);
    imgMagnified = new QLabel(grpImage);
    imgMagnified->setObjectName(QStringLiteral("imgMagnified"));
    imgMagnified->setGeometry(8, 20, AreaSide, AreaSide);

    lblZoom = new QLabel(QStringLiteral("Zoom"), this);
    lblZoom->setObjectName(QStringLiteral("lblZoom"));
    lblZoom->setGeometry(8, 246, 40, 16);
    cmbZoom = new QComboBox(this);
    cmbZoom->setObjectName(QStringLiteral("cmbZoom"));
    cmbZoom->addItems({QStringLiteral("200%"), QStringLiteral("400%"), QStringLiteral("800%"),
                       QStringLiteral("1600%"), QStringLiteral("3200%")});
    cmbZoom->setGeometry(56, 242, 100, 24);
    lblZoom->setBuddy(cmbZoom);
    lblZoom->setEnabled(false);
    cmbZoom->setEnabled(false);

    // The activated signal comes from the user's choice alone, so setCurrentIndex in FormShow does
    // not draw a magnified part.
    connect(cmbZoom, &QComboBox::activated, this, &TfrmMagGlass::cmbZoomChange);
    // A QImage built from a size has undefined pixels; this call fills them, and it needs
    // imgMagnified to exist already.
    ResetMagnifier();
}

void TfrmMagGlass::ShowMagnified(int x, int y) {
    // Stored before the image test, so the pixel is remembered even when nothing can be drawn.
    FLastX = x;
    FLastY = y;
    if (!FImage || FImage->ScreenBitmap.Empty()) return;
    const TScreenBitmap& bitmap = FImage->ScreenBitmap;
    const QImage screen = ScreenImage(bitmap);
    const int factor = MagnifierFactor(cmbZoom->currentText().toStdString());
    const TMagSource s =
        MagnifierSource(x, y, factor, AreaSide, AreaSide, bitmap.Width(), bitmap.Height());
    // With a height of 100 and source rows 10 to 60 (end exclusive), top becomes 40; rows 40 to 89
    // are copied and mirrored, so row 89 comes first.
    const bool flipped = ShowsRowOneAtBottom(*FImage, FFITSRowOneAtBottom);
    // Upside down, the view's rows come from the other end of the bitmap, turned over.
    const int top = flipped ? bitmap.Height() - s.Bottom : s.Top;
    QImage part = screen.copy(s.Left, top, s.Right - s.Left, s.Bottom - s.Top);
    if (flipped) part = part.mirrored(false, true);
    FPicture.fill(Qt::black);
    QPainter painter(&FPicture);
    // Without smoothing, each source pixel stays a hard-edged block.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(0, 0, AreaSide, AreaSide), part);
    painter.end();
    ShowPicture();
    lblZoom->setEnabled(true);
    cmbZoom->setEnabled(true);
}

void TfrmMagGlass::ResetMagnifier() {
    FPicture.fill(Qt::black);
    QPainter painter(&FPicture);
    painter.setPen(Qt::white);
    painter.drawText(FPicture.rect(), Qt::AlignCenter,
                     QStringLiteral("Click on the image to start"));
    painter.end();
    ShowPicture();
}

void TfrmMagGlass::ShowPicture() {
    // The label holds its own pixmap, so a change to FPicture becomes visible only through this
    // call.
    imgMagnified->setPixmap(QPixmap::fromImage(FPicture));
}

void TfrmMagGlass::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Restoring from the task bar is no new showing.
    if (!event->spontaneous()) FormShow();
}

void TfrmMagGlass::FormShow() {
    cmbZoom->setCurrentIndex(0);
    ResetMagnifier();
}

void TfrmMagGlass::closeEvent(QCloseEvent* event) {
    FormClose();
    QWidget::closeEvent(event);
}

void TfrmMagGlass::FormClose() {
    lblZoom->setEnabled(false);
    cmbZoom->setEnabled(false);
}

void TfrmMagGlass::cmbZoomChange() {
    ShowMagnified(FLastX, FLastY);
}

} // namespace qv
