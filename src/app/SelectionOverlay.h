#pragma once
// The selection drawn on the main window's paint box. The paint box's mouse drives it: a press
// starts a drag, moves with the left button down stretch an inverting outline, the release turns
// it into a selection in image pixels outlined by marching ants that step every 50 ms. Only the
// strips under the old and the new outline are repainted; the picture itself is never
// recomputed.
#include "view/Selection.h"

#include <QBrush>
#include <QObject>
#include <QTimer>
#include <array>

class QPainter;
class QRegion;

namespace qv {

class TPaintBox;

class TSelectionOverlay : public QObject {
    Q_OBJECT
public:
    explicit TSelectionOverlay(TPaintBox* box);

    const TSelection& State() const { return FState; }
    bool Dragging() const { return FDragging; }
    int AntPhase() const { return FAntPhase; }
    QTimer* Timer() { return &FTimer; }

    void SetTool(int tool) { FState.SelectionTool = tool; }
    // No selection; the picture under the old outline is repainted.
    void ClearSelection();

    // The paint box's mouse, in paint-box pixels.
    void MouseDown(int x, int y, Qt::MouseButton button);
    void MouseMoved(int x, int y, Qt::MouseButtons buttons);
    void MouseUp(int x, int y);

    // Draws the outline over the picture: inverting while dragging, the ants otherwise.
    void Paint(QPainter& painter) const;

signals:
    // Status panel 0: the size while dragging, empty after.
    void StatusText(const QString& text);
    // The left button is down at this image pixel (the magnifying glass follows it).
    void MagnifyAt(int x, int y);
    // A drag ended; the commands that need a selection are re-evaluated.
    void SelectionFinished();

private:
    TBoxGeometry Geometry() const;
    TOutline CurrentOutline() const;
    void RepaintOutline(const TOutline& outline) const;
    void TimerTick();

    TPaintBox* FBox;
    TSelection FState;
    bool FDragging = false;
    int FAntPhase = 0;
    QTimer FTimer;
    std::array<QBrush, AntPatternCount> FPatterns;
};

// The paint-box strips an outline covers, one pixel wider each way.
QRegion OutlineRegion(const TOutline& outline);

} // namespace qv
