#include "PaintBox.h"

#include "app/ZoomTable.h"
#include "core/fimage.h"
#include "view/ViewOrientation.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

namespace qv {

TPaintBox::TPaintBox(QScrollArea* scrollBox) : FScrollBox(scrollBox) {
    setObjectName(QStringLiteral("PaintBox1"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool TPaintBox::RowsFlipped() const {
    return FImage && ShowsRowOneAtBottom(*FImage, FFITSRowOneAtBottom);
}

TPaintRects TPaintBox::ShownRects() const {
    const TScreenBitmap& bitmap = FImage->ScreenBitmap;
    TPaintView view;
    view.ScrollX = FScrollBox->horizontalScrollBar()->value();
    view.ScrollY = FScrollBox->verticalScrollBar()->value();
    view.ClientWidth = FScrollBox->viewport()->width();
    view.ClientHeight = FScrollBox->viewport()->height();
    view.BoxWidth = width();
    view.BoxHeight = height();
    view.ImageWidth = bitmap.Width();
    view.ImageHeight = bitmap.Height();
    view.Zoom = FZoom;
    return PaintRects(view);
}

std::pair<int, int> TPaintBox::ShownRows() const {
    if (!FImage || FImage->ScreenBitmap.Empty()) return {0, 0};
    const TPaintRects r = ShownRects();
    // Upside down, the view's rows are the bitmap's from the other end.
    if (RowsFlipped()) {
        const int h = FImage->ScreenBitmap.Height();
        return {h - r.Source.Bottom, h - r.Source.Top};
    }
    return {r.Source.Top, r.Source.Bottom};
}

void TPaintBox::paintEvent(QPaintEvent*) {
    if (!FImage) return;
    const TScreenBitmap& bitmap = FImage->ScreenBitmap;
    if (bitmap.Empty()) return;
    const TPaintRects r = ShownRects();
    if (r.Source.Empty() || r.Dest.Empty()) return;
    // A picture of the source rows alone, over the bitmap's own bytes: whatever Qt does to draw
    // it touches the visible part only. Upside down, the view's rows come from the other end and
    // only that part is turned over.
    const bool flipped = RowsFlipped();
    const int top = flipped ? bitmap.Height() - r.Source.Bottom : r.Source.Top;
    QImage source(bitmap.Row(top) + r.Source.Left * 3, r.Source.Width(), r.Source.Height(),
                  bitmap.Stride(), QImage::Format_BGR888);
    if (flipped) source = source.mirrored(false, true);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(r.Dest.Left, r.Dest.Top, r.Dest.Width(), r.Dest.Height()), source);
    emit PaintOverlay(painter);
}

void TPaintBox::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    emit MouseMoved(p.x(), p.y(), event->buttons());
}

void TPaintBox::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    emit MouseDown(p.x(), p.y(), event->button());
}

void TPaintBox::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    emit MouseUp(p.x(), p.y(), event->button());
}

} // namespace qv
