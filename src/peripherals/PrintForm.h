#pragma once
// TfrmPrint: the Print dialog. It prints the current image as the screen shows it (its screen
// bitmap, display range applied) on one page of the current printer. A page preview lets the user
// scale the image, move it with buttons or by dragging, centre it and change the printer. The
// dialog is created once: centring and scale stay between uses, the shift starts at 0 each time.
#include "peripherals/PrintLayout.h"

#include <QDialog>
#include <QImage>
#include <functional>
#include <memory>

class QAction;
class QGroupBox;
class QLabel;
class QPrinter;
class QPushButton;
class QSlider;
class QToolBar;

namespace qv {

class TKivSpin;
class TScreenBitmap;

constexpr int PrintHelpContext = 330;
constexpr const char* PrintJobPrefix = "Quorvel Image 3.0 - ";

class TfrmPrint : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPrint(QWidget* parent = nullptr);
    ~TfrmPrint() override;

    // Shows the dialog modally for the bitmap; the job is named after currentName.
    int Execute(const TScreenBitmap& bitmap, const QString& currentName);

    // The printer the dialog prints on; tests point it at a PDF file.
    QPrinter& Printer() const { return *FPrinter; }
    // The printer set-up dialog: true when confirmed. Replaceable so that tests answer it.
    std::function<bool(QPrinter&)> SetupPrinter;

    // The page as the printer reports it, in printer pixels.
    TPrintGeometry Geometry() const;
    const TPrintPlacement& Placement() const { return FPlacement; }
    TPrintSize PreviewSize() const { return FPreviewSize; }
    // The preview as drawn last: the frame with the page at its top-left corner.
    const QImage& Preview() const { return FPreview; }
    // The rectangle the last print drew the image into, on the printer's canvas.
    const TPrintRect& PrintedRect() const { return FPrinted; }
    bool Dragging() const { return FDragging; }

    QToolBar* ToolBar1;
    QAction* tbnPrint;
    QAction* tbnSetup;
    QAction* tbnLeft;
    QAction* tbnRight;
    QAction* tbnUp;
    QAction* tbnDown;
    QAction* tbnCenter;
    QAction* tbnReset;
    QGroupBox* grpPreview;
    QWidget* imgPreview;
    QLabel* lblDrag;
    QGroupBox* grpScaling;
    QSlider* trkScale;
    TKivSpin* edtScale;
    QPushButton* btnPrint;
    QPushButton* btnClose;

    void SizePreview();
    void DrawPreview();
    void PrintImage();
    void imgPreviewMouseDown(int x, int y, Qt::MouseButtons buttons);
    void imgPreviewMouseMove(int x, int y, Qt::MouseButtons buttons);

private:
    void FormShow();
    void ShowPrinterName();
    void btnSetupClick();
    void Move(std::int32_t dx, std::int32_t dy);
    void btnCenterClick(bool down);
    void btnResetClick();
    void trkScaleChange(int position);
    void edtScaleChange();
    TPrintSize BitmapSize() const;

    std::unique_ptr<QPrinter> FPrinter;
    const TScreenBitmap* FBitmap = nullptr;
    QString FCurrentName;
    TPrintPlacement FPlacement;
    TPrintSize FPreviewSize;
    QImage FPreview;
    TPrintRect FPrinted;
    std::int32_t FDragX = 0;
    std::int32_t FDragY = 0;
    bool FDragging = false;
    bool FPrinting = false;
    bool FScaleTyped = false; // the spin moves the bar: its typed text stays
};

} // namespace qv
