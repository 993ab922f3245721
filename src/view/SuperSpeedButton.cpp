/*
 * Draws a flat arrow button and turns one long press into a series of Click signals. The press
 * arms the timer, and each tick shortens the wait, arms it again and clicks. StopRepeat ends the
 * series, called by the release or by a tick that finds the button no longer usable.
 */
#include "SuperSpeedButton.h"

#include "KivMath.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

namespace qv {

TSuperSpeedButton::TSuperSpeedButton(TArrow arrow, QWidget* parent)
    : QWidget(parent), FArrow(arrow), FInterval(SpinRepeatStart) {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    // Each tick starts the timer anew with its own shorter interval, so it must not repeat by
    // itself.
    FTimer.setSingleShot(true);
    FTimer.setTimerType(Qt::PreciseTimer);
    connect(&FTimer, &QTimer::timeout, this, &TSuperSpeedButton::TimerTick);
}

void TSuperSpeedButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect r = rect();
    if (FDown) {
        painter.fillRect(r, palette().mid());
    } else if (underMouse()) {
        painter.fillRect(r, palette().midlight());
    }
    // A small filled triangle pointing up or down, centred.
    const double cx = r.width() / 2.0;
    const double cy = r.height() / 2.0;
    // The triangle is 2 x half wide and half high: a 16 x 10 button gives half = 4. The floor of 1
    // keeps something to draw on a tiny button.
    const double half = std::max(1.0, std::min(r.width() / 4.0, r.height() / 2.0 - 0.5));
    const double dy = FArrow == TArrow::Up ? -half / 2 : half / 2;
    const QPointF tip(cx, cy + dy);
    const QPointF corners[3] = {tip, QPointF(cx - half, cy - dy), QPointF(cx + half, cy - dy)};
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isEnabled() ? palette().windowText() : palette().mid());
    painter.drawPolygon(corners, 3);
}

void TSuperSpeedButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    FDown = true;
    FInterval = SpinRepeatStart;
    FTimer.start(FInterval);
    update();
    emit Pressed();
}

void TSuperSpeedButton::mouseReleaseEvent(QMouseEvent* event) {
    // If a tick has already ended the hold, FDown is false and the late release gives no click.
    if (event->button() != Qt::LeftButton || !FDown) return;
    // The repeat stops before the signal, so a slot of Click finds the button up.
    StopRepeat();
    if (rect().contains(event->position().toPoint())) emit Click();
}

void TSuperSpeedButton::TimerTick() {
    // A button hidden or disabled while held never sees its release.
    if (!FDown || !isVisible() || !isEnabled()) {
        StopRepeat();
        return;
    }
    FInterval = NextRepeatInterval(FInterval);
    FTimer.start(FInterval);
    emit Click();
}

void TSuperSpeedButton::StopRepeat() {
    FTimer.stop();
    FDown = false;
    FInterval = SpinRepeatStart;
    update();
}

} // namespace qv
