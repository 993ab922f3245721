#pragma once
// The main window's picture: a widget the size of the zoomed image inside the scroll box. A paint
// copies only the part of the screen bitmap that the scroll box shows, stretched without
// smoothing, so its cost follows the window's size and not the image's.
#include "app/ZoomTable.h"

#include <QWidget>

#include <utility>

class QPainter;
class QScrollArea;

namespace qv {

class TFImage;

class TPaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TPaintBox(QScrollArea* scrollBox);

    // The image shown (may be null or empty) and its zoom; the box never owns the image.
    void SetImage(const TFImage* image) { FImage = image; }
    void SetZoom(float zoom) { FZoom = zoom; }
    const TFImage* Image() const { return FImage; }
    float Zoom() const { return FZoom; }
    // The bitmap rows the scroll box shows now, [first, last); empty without a picture.
    std::pair<int, int> ShownRows() const;
    // The setting that shows FITS frames with row 1 at the bottom; whether the image shown now is
    // upside down (ViewOrientation.h). Box positions are view positions either way.
    void SetFITSRowOneAtBottom(bool value) { FFITSRowOneAtBottom = value; }
    bool RowsFlipped() const;

signals:
    // The mouse moved over the box, at this position in box pixels.
    void MouseMoved(int x, int y, Qt::MouseButtons buttons);
    // A button went down or up (positions in box pixels, also outside the box while dragging).
    void MouseDown(int x, int y, Qt::MouseButton button);
    void MouseUp(int x, int y, Qt::MouseButton button);
    // The picture is drawn; overlays (the selection) draw over it with this painter.
    void PaintOverlay(QPainter& painter);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TPaintRects ShownRects() const;
    QScrollArea* FScrollBox;
    const TFImage* FImage = nullptr;
    float FZoom = 1;
    bool FFITSRowOneAtBottom = false;
};

} // namespace qv
