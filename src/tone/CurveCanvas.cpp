/*
 * Shows the curve being edited and passes mouse events to the editor model. Redraw paints grid,
 * curve and nodes into FPicture, and paintEvent merely copies that picture to the widget. Each
 * mouse handler gives its position to the editor and hands the answer to Apply, which redraws or
 * signals as told.
 */
#include "CurveCanvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

namespace qv {

namespace {

QColor NodeColour(TCurveChannel channel) {
    switch (channel) {
    case ccRed:
        return Qt::red;
    case ccGreen:
        return Qt::green;
    case ccBlue:
        return Qt::blue;
    default:
        return QColor(0xC0, 0xC0, 0xC0); // silver
    }
}

} // namespace

// The editor is held by reference, so it must outlive the canvas; the first Redraw already reads
// it.
TCurveCanvas::TCurveCanvas(TCurveEditor& editor, QWidget* parent)
    : QWidget(parent), FEditor(editor), FPicture(CanvasSize, CanvasSize, QImage::Format_RGB32) {
    setObjectName(QStringLiteral("Image1"));
    setFixedSize(CanvasSize, CanvasSize);
    Redraw();
}

void TCurveCanvas::Redraw() {
    FPicture.fill(Qt::white);
    QPainter p(&FPicture);
    p.setPen(Qt::gray);
    // Lines at 0, 64, 128 and 192; the border drawn later closes the right side.
    for (int at = 0; at < CanvasSize; at += 64) {
        p.drawLine(at, 0, at, CanvasSize - 1);
        p.drawLine(0, at, CanvasSize - 1, at);
    }
    p.drawLine(0, CanvasSize - 1, CanvasSize - 1, CanvasSize - 1);
    p.setPen(Qt::black);
    p.drawRect(0, 0, CanvasSize - 1, CanvasSize - 1);
    const auto ys = FEditor.DrawnCurve();
    QPolygon curve;
    // Starts one pixel below the picture, so the line climbs the left edge to the curve's first
    // value.
    curve << QPoint(0, CanvasSize);
    for (int i = 0; i < CanvasSize; ++i)
        curve << QPoint(i, ys[static_cast<std::size_t>(i)]);
    p.drawPolyline(curve);
    p.setBrush(NodeColour(FEditor.Channel()));
    // With its outline the square covers 7 x 7 pixels, X - 3 to X + 3, the same area in which the
    // editor's NodeAt finds the node.
    for (const TCurveNode& n : FEditor.Nodes())
        p.drawRect(n.X - 3, n.Y - 3, 6, 6);
    p.end();
    update();
}

void TCurveCanvas::Apply(TCurveChange change) {
    // Redrawn before the signal, so that receivers find the picture up to date.
    if (change.Redraw) Redraw();
    if (change.Preview) emit CurveChanged();
}

void TCurveCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, FPicture);
}

void TCurveCanvas::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::RightButton) Apply(FEditor.RightDown(at.x(), at.y()));
    if (event->button() == Qt::LeftButton) Apply(FEditor.LeftDown(at.x(), at.y()));
}

void TCurveCanvas::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    Apply(FEditor.Move(at.x(), at.y()));
}

void TCurveCanvas::mouseReleaseEvent(QMouseEvent*) {
    Apply(FEditor.Up());
}

} // namespace qv
