/*
 * Draws a two-thumb bar and turns left-button drags and arrow keys into positions. Painting works
 * out the pixel offset of both thumbs and stores them; the first move of a drag tests the mouse
 * against those stored offsets to choose a thumb, so a drag relies on an earlier paint. The grab
 * then lasts until a button is released. Setters change fields and request a repaint, so the
 * offsets follow a new position only once that paint has run.
 */
#include "KivTrackBar.h"

#include "KivMath.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace qv {

TKivTrackBar::TKivTrackBar(QWidget* parent) : QWidget(parent) {
    resize(200, 50);
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills the whole widget, so Qt need not erase the background first; pixels left
    // unset there would show leftovers.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

double TKivTrackBar::Limited(double value) const {
    // The negated test also catches NaN, which fails every comparison and so becomes FMin.
    if (!(value >= FMin)) return FMin;
    if (value > FMax) return FMax;
    return value;
}

// Pushes up only the positions that the new minimum passes: with positions 0 and 255, a minimum of
// 50 gives 50 and 255.
void TKivTrackBar::SetMin(double value) {
    if (value == FMin) return;
    FMin = value;
    if (FPosition1 < FMin) FPosition1 = FMin;
    if (FPosition2 < FMin) FPosition2 = FMin;
    update();
}

void TKivTrackBar::SetMax(double value) {
    if (value == FMax) return;
    FMax = value;
    if (FPosition1 > FMax) FPosition1 = FMax;
    if (FPosition2 > FMax) FPosition2 = FMax;
    update();
}

void TKivTrackBar::SetPosition1(double value) {
    FPosition1 = Limited(value);
    update();
}

void TKivTrackBar::SetPosition2(double value) {
    FPosition2 = Limited(value);
    update();
}

void TKivTrackBar::SetPosition(double value) {
    FPosition1 = value;
    update();
}

void TKivTrackBar::SetDefaultTick(double value) {
    FDefaultTick = Limited(value);
    update();
}

void TKivTrackBar::SetDrawTicks(bool value) {
    FDrawTicks = value;
    update();
}

void TKivTrackBar::SetDrawBorder(bool value) {
    FDrawBorder = value;
    update();
}

void TKivTrackBar::SetThumbColor(const QColor& value) {
    FThumbColor1 = value;
    update();
}

void TKivTrackBar::SetThumbColor2(const QColor& value) {
    FThumbColor2 = value;
    update();
}

void TKivTrackBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int w = width();
    const int m = height() / 2;
    painter.fillRect(rect(), palette().window());
    painter.setPen(Qt::gray);
    painter.drawLine(10, m, w - 10, m);
    painter.setPen(Qt::white);
    painter.drawLine(10, m + 1, w - 10, m + 1);
    if (FDrawTicks) {
        painter.setPen(Qt::gray);
        painter.drawLine(10, m, 10, m - 5);
        painter.drawLine(w - 10, m, w - 10, m - 5);
    }
    const auto offset1 = TrackThumbOffset(w, FMin, FMax, FPosition1);
    const auto offset2 = TrackThumbOffset(w, FMin, FMax, FPosition2);
    // Without both offsets no thumb or border is drawn, and the stored offsets keep their former
    // values.
    if (!offset1 || !offset2) return;
    FOffset1 = *offset1;
    FOffset2 = *offset2;
    const std::pair<int, QColor> thumbs[] = {{FOffset1, FThumbColor1}, {FOffset2, FThumbColor2}};
    for (const auto& [o, colour] : thumbs) {
        // A triangle pointing up at the track: offset 0 puts its tip at x = 10, where the line
        // starts.
        const QPoint corners[3] = {{o + 10, m + 2}, {o + 4, m + 8}, {o + 16, m + 8}};
        painter.setPen(Qt::gray);
        painter.setBrush(colour);
        painter.drawPolygon(corners, 3);
        if (FDrawBorder) {
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(0, 0, w - 1, height() - 1);
        }
    }
}

void TKivTrackBar::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    emit MouseDown(event->button(), event->modifiers(), at.x(), at.y());
}

void TKivTrackBar::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton) || !isEnabled()) return;
    DragTo(event->position().toPoint().x());
}

void TKivTrackBar::DragTo(int x) {
    // With both limits 0, a move fires Change alone, without Changing.
    if (std::fabs(FMin) + FMax == 0) {
        update();
    } else {
        const double v = TrackValueAt(x, width(), FMin, FMax);
        if (!FGrab1 && !FGrab2) {
            // The thumb is chosen on the first move, not on the press, and kept, so crossing the
            // other thumb does not switch the drag. A result other than 1 or 2 grabs nothing, and
            // the next move tests again.
            const int thumb = TrackThumbAt(x, FOffset1, FOffset2);
            FGrab1 = thumb == 1;
            FGrab2 = thumb == 2;
        }
        if (FGrab1) FPosition1 = v;
        if (FGrab2) FPosition2 = v;
        update();
        emit Changing();
    }
    emit Change();
}

void TKivTrackBar::mouseReleaseEvent(QMouseEvent*) {
    FGrab1 = false;
    FGrab2 = false;
}

void TKivTrackBar::keyPressEvent(QKeyEvent* event) {
    // Both thumbs move together, past the range if the user insists; nothing is fired.
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        FPosition1 -= 1;
        FPosition2 -= 1;
        break;
    case Qt::Key_Up:
    case Qt::Key_Right:
        FPosition1 += 1;
        FPosition2 += 1;
        break;
    default:
        // Other keys go to the base class, whose default leaves them to the parent widget.
        QWidget::keyPressEvent(event);
        return;
    }
    update();
}

void TKivTrackBar::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void TKivTrackBar::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

} // namespace qv
