#pragma once
// TKivTrackBar: a drawn bar with two thumbs, a black point (Position1) and a white point
// (Position2). Setting a position from code limits it to Min...Max and fires nothing; dragging
// with the left button fires Changing and Change on every move.
#include <QColor>
#include <QWidget>

namespace qv {

class TKivTrackBar : public QWidget {
    Q_OBJECT
public:
    explicit TKivTrackBar(QWidget* parent = nullptr);

    double Min() const { return FMin; }
    void SetMin(double value);
    double Max() const { return FMax; }
    void SetMax(double value);
    double Position1() const { return FPosition1; }
    void SetPosition1(double value);
    double Position2() const { return FPosition2; }
    void SetPosition2(double value);
    // The first thumb's field, written without any check.
    double Position() const { return FPosition1; }
    void SetPosition(double value);
    double DefaultTick() const { return FDefaultTick; }
    void SetDefaultTick(double value);
    bool DrawTicks() const { return FDrawTicks; }
    void SetDrawTicks(bool value);
    bool DrawBorder() const { return FDrawBorder; }
    void SetDrawBorder(bool value);
    QColor ThumbColor() const { return FThumbColor1; }
    void SetThumbColor(const QColor& value);
    QColor ThumbColor1() const { return FThumbColor1; }
    void SetThumbColor1(const QColor& value) { SetThumbColor(value); }
    QColor ThumbColor2() const { return FThumbColor2; }
    void SetThumbColor2(const QColor& value);

    // Offsets of the thumbs from the last paint (pixels from x = 10).
    int ThumbOffset1() const { return FOffset1; }
    int ThumbOffset2() const { return FOffset2; }

signals:
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void Changing();
    void Change();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    double Limited(double value) const;
    void DragTo(int x);

    double FMin = 0;
    double FMax = 255;
    double FPosition1 = 0;
    double FPosition2 = 255;
    double FDefaultTick = 0;
    bool FDrawTicks = true;
    bool FDrawBorder = false;
    QColor FThumbColor1 = Qt::black;
    QColor FThumbColor2 = Qt::white;
    int FOffset1 = 0;
    int FOffset2 = 0;
    bool FGrab1 = false;
    bool FGrab2 = false;
};

} // namespace qv
