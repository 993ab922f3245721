#pragma once
// TfrmMagGlass: the magnifying glass, a small tool window on top of the main window that shows
// an enlarged part of the displayed picture around the image pixel the left mouse button is on.
// It reads the current image's screen bitmap and never owns the image.
#include <QImage>
#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;

namespace qv {

class TFImage;

constexpr int MagGlassHelpContext = 571;

class TfrmMagGlass : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMagGlass(QWidget* parent = nullptr);

    // The current image (may be null or empty).
    void SetImage(const TFImage* image) { FImage = image; }
    // The setting that shows FITS frames with row 1 at the bottom: pixels given to ShowMagnified
    // are then view pixels of the upside-down picture (ViewOrientation.h).
    void SetFITSRowOneAtBottom(bool value) { FFITSRowOneAtBottom = value; }

    // Shows the part around image pixel (x, y) at the chosen zoom and remembers the pixel.
    void ShowMagnified(int x, int y);
    // Black with "Click on the image to start".
    void ResetMagnifier();

    // What the picture area shows now.
    const QImage& Picture() const { return FPicture; }

    QGroupBox* grpImage;
    QLabel* imgMagnified;
    QLabel* lblZoom;
    QComboBox* cmbZoom;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormShow();
    void FormClose();
    void cmbZoomChange();
    void ShowPicture();

    const TFImage* FImage = nullptr;
    int FLastX = 0;
    int FLastY = 0;
    bool FFITSRowOneAtBottom = false;
    QImage FPicture;
};

} // namespace qv
