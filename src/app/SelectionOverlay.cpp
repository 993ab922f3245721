/*
 * Turns mouse drags on the paint box into a selection and draws its outline. During a drag FState
 * holds the two end points in box pixels; MouseUp passes them to FinishDrag, and the outline then
 * comes from the finished selection. CurrentOutline picks between the two by FDragging, and both
 * Paint and the repaint requests use it, so the strips invalidated match what is drawn. The old
 * outline must be invalidated before the state changes, because it can't be computed afterwards.
 */
#include "SelectionOverlay.h"

#include "app/PaintBox.h"
#include "core/fimage.h"
#include "view/PixelInfo.h"

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <algorithm>

namespace qv {

namespace {

// Makes an 8 x 8 texture from one pattern text; as a brush it repeats across the box, so a pen
// using it draws dashes.
QBrush PatternBrush(std::string_view text) {
    const TAntPattern pattern = BuildAntPattern(text);
    QImage image(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // The pattern is stored row by row: x = 3, y = 2 reads element 19. The value serves as
            // red, green and blue alike, which gives a grey.
            const int v = pattern[static_cast<std::size_t>(y * 8 + x)];
            image.setPixel(x, y, qRgb(v, v, v));
        }
    return QBrush(image);
}

// A rectangle whose Right and Bottom are exclusive, corners in any order.
QRect CanvasRect(const TOutline& o) {
    const int l = std::min(o.X1, o.X2), r = std::max(o.X1, o.X2);
    const int t = std::min(o.Y1, o.Y2), b = std::max(o.Y1, o.Y2);
    return QRect(l, t, r - l, b - t);
}

void DrawOutline(QPainter& painter, const TOutline& outline) {
    if (outline.Kind == TOutline::Line) {
        painter.drawLine(outline.X1, outline.Y1, outline.X2, outline.Y2);
        return;
    }
    if (outline.Kind != TOutline::Rectangle) return;
    const QRect r = CanvasRect(outline);
    if (r.isEmpty()) return;
    // A one-pixel pen strokes a QRect one pixel beyond its width and height.
    painter.drawRect(r.adjusted(0, 0, -1, -1));
}

} // namespace

// Covers just the edges of a rectangle, so a large selection doesn't repaint its inside at each
// ant step.
QRegion OutlineRegion(const TOutline& outline) {
    switch (outline.Kind) {
    case TOutline::Rectangle: {
        // Corners (10, 20) and (30, 40) are drawn on columns 10 to 29; grown by one, r spans 9 to
        // 30. The side strips then cover 9 to 11 and 28 to 30, each edge with a pixel to spare on
        // both sides.
        const QRect r = CanvasRect(outline).adjusted(-1, -1, 1, 1);
        QRegion region;
        region += QRect(r.left(), r.top(), r.width(), 3);
        // QRect's bottom() is the last row inside, so a strip of three starts two rows above it.
        region += QRect(r.left(), r.bottom() - 2, r.width(), 3);
        region += QRect(r.left(), r.top(), 3, r.height());
        region += QRect(r.right() - 2, r.top(), 3, r.height());
        return region;
    }
    case TOutline::Line:
        return QRegion(
            QRect(QPoint(std::min(outline.X1, outline.X2), std::min(outline.Y1, outline.Y2)),
                  QPoint(std::max(outline.X1, outline.X2), std::max(outline.Y1, outline.Y2)))
                .adjusted(-1, -1, 1, 1));
    default:
        return {};
    }
}

// The box becomes the QObject parent and so deletes the overlay. The timer is only set up here;
// MouseUp starts it.
TSelectionOverlay::TSelectionOverlay(TPaintBox* box) : QObject(box), FBox(box) {
    for (int i = 0; i < AntPatternCount; ++i)
        FPatterns[static_cast<std::size_t>(i)] =
            PatternBrush(AntPatternText[static_cast<std::size_t>(i)]);
    // Qualified because the member of the same name hides the free function, and would also ask
    // for a repaint.
    qv::ClearSelection(FState);
    FTimer.setInterval(50);
    connect(&FTimer, &QTimer::timeout, this, &TSelectionOverlay::TimerTick);
}

TBoxGeometry TSelectionOverlay::Geometry() const {
    TBoxGeometry g;
    g.Zoom = FBox->Zoom();
    g.BoxWidth = FBox->width();
    g.BoxHeight = FBox->height();
    g.FlipRows = FBox->RowsFlipped();
    if (const TFImage* image = FBox->Image()) {
        g.ImageWidth = image->Width;
        g.ImageHeight = image->Height;
    }
    return g;
}

TOutline TSelectionOverlay::CurrentOutline() const {
    return FDragging ? DragOutline(FState.SelectionTool, FState.Start, FState.End, Geometry())
                     : SelectionOutline(FState, Geometry());
}

void TSelectionOverlay::RepaintOutline(const TOutline& outline) const {
    const QRegion region = OutlineRegion(outline);
    if (!region.isEmpty()) FBox->update(region);
}

void TSelectionOverlay::ClearSelection() {
    RepaintOutline(CurrentOutline());
    FDragging = false;
    qv::ClearSelection(FState);
}

void TSelectionOverlay::MouseDown(int x, int y, Qt::MouseButton button) {
    // The photometry tool measures a star with the press instead.
    if (FState.SelectionTool == stPhotometry) return;
    // The ants stand still during a drag; MouseUp starts them again.
    FTimer.stop();
    ClearSelection();
    // Both ends start at the press, so a release without a move finishes a drag from the press
    // point.
    FState.Start = FState.End = {x, y};
    FDragging = true;
    RepaintOutline(CurrentOutline());
    if (button == Qt::LeftButton)
        emit MagnifyAt(BoxToImage(x, FBox->Zoom()), BoxToImage(y, FBox->Zoom()));
}

void TSelectionOverlay::MouseMoved(int x, int y, Qt::MouseButtons buttons) {
    if (!FDragging || !(buttons & Qt::LeftButton)) return;
    const TOutline old = CurrentOutline();
    FState.End = {x, y};
    RepaintOutline(old);
    RepaintOutline(CurrentOutline());
    emit StatusText(QString::fromStdString(DragStatusText(FState.Start, FState.End, Geometry())));
    emit MagnifyAt(BoxToImage(x, FBox->Zoom()), BoxToImage(y, FBox->Zoom()));
}

void TSelectionOverlay::MouseUp(int x, int y) {
    if (!FDragging) return;
    // Must come before FDragging changes, while CurrentOutline still gives the inverted outline
    // that has to be wiped.
    RepaintOutline(CurrentOutline());
    FDragging = false;
    FinishDrag(FState, {x, y}, Geometry());
    // Emitted once FState is final and Dragging() is false, so a slot connected directly can read
    // the new selection.
    emit SelectionFinished();
    FTimer.start();
    RepaintOutline(CurrentOutline());
    emit StatusText(QString());
}

void TSelectionOverlay::TimerTick() {
    FAntPhase = NextAntPhase(FAntPhase);
    RepaintOutline(CurrentOutline());
}

void TSelectionOverlay::Paint(QPainter& painter) const {
    const TOutline outline = CurrentOutline();
    if (outline.Kind == TOutline::None) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    if (FDragging) {
        // White in difference mode inverts whatever lies under the outline.
        painter.setCompositionMode(QPainter::CompositionMode_Difference);
        painter.setPen(QPen(Qt::white, 1));
    } else {
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // The pattern is fixed to the painter's origin, not to the outline, so swapping the brush
        // with FAntPhase is what makes the ants move.
        painter.setPen(QPen(FPatterns[static_cast<std::size_t>(FAntPhase)], 1, Qt::SolidLine,
                            Qt::SquareCap, Qt::MiterJoin));
    }
    DrawOutline(painter, outline);
    painter.restore();
}

} // namespace qv
