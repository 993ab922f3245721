#pragma once
// The Curves dialog's editor: a 256 x 256 picture of the curve being edited, which hands the
// mouse to the editor model (CurveEditor.h) and redraws what it says.
#include "CurveEditor.h"

#include <QImage>
#include <QWidget>

namespace qv {

class TCurveCanvas final : public QWidget {
    Q_OBJECT
public:
    TCurveCanvas(TCurveEditor& editor, QWidget* parent);

    // The picture as last drawn (white grid, black border, the curve, the nodes).
    const QImage& Picture() const { return FPicture; }
    void Redraw();

signals:
    // The curve changed: the dialog asks for a preview.
    void CurveChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Apply(TCurveChange change);
    TCurveEditor& FEditor;
    QImage FPicture;
};

} // namespace qv
