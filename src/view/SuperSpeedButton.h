#pragma once
// TSuperSpeedButton: a flat button of a spin that repeats while held. Pressing starts a 250 ms
// timer; each tick while still held gives one more Click and shortens the interval by 15 ms
// (down to 20 ms); the release over the button gives the last Click.
#include <QTimer>
#include <QWidget>

namespace qv {

class TSuperSpeedButton : public QWidget {
    Q_OBJECT
public:
    enum class TArrow { Up, Down };
    explicit TSuperSpeedButton(TArrow arrow, QWidget* parent = nullptr);

    bool Down() const { return FDown; }
    // The wait before the next repeated click, in milliseconds.
    int RepeatInterval() const { return FInterval; }

signals:
    void Pressed();
    void Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void TimerTick();
    void StopRepeat();

    TArrow FArrow;
    bool FDown = false;
    int FInterval;
    QTimer FTimer;
};

} // namespace qv
