/*
 * Runs the dialog that places one bitmap on a page and prints it. Execute lends the bitmap for the
 * length of the modal loop; the buttons, the slider, the spin edit and mouse drags change
 * FPlacement and redraw the preview. Preview and print both hand FPlacement and the page geometry
 * to the layout functions, which return the rectangle to stretch the bitmap into. The preview is
 * an off-screen image painted by a small widget, which sends its mouse events back to the dialog.
 * After a change of printer or paper SizePreview must run, since DrawPreview relies on the
 * FPreviewSize it computes.
 */
#include "PrintForm.h"

#include "core/ScreenBitmap.h"
#include "view/HelpViewer.h"
#include "view/KivSpin.h"
#include "view/QtBitmap.h"
#include "view/SystemFont.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace qv {

namespace {

// The preview's picture area: shows the preview image and hands the mouse to the dialog.
class TPreviewBox : public QWidget {
public:
    using THandler = std::function<void(int, int, Qt::MouseButtons)>;
    TPreviewBox(const QImage& preview, THandler pressed, THandler moved, QWidget* parent)
        : QWidget(parent), FPreview(preview), FPressed(std::move(pressed)),
          FMoved(std::move(moved)) {
        // The widget has the image's size and paints it at 0, 0, so mouse positions are preview
        // pixels and need no conversion.
        setFixedSize(PreviewFrame, PreviewFrame);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(0, 0, FPreview);
    }
    void mousePressEvent(QMouseEvent* event) override {
        const QPoint p = event->position().toPoint();
        FPressed(p.x(), p.y(), event->buttons());
    }
    // Mouse tracking is left off, so Qt sends moves only while a button is held.
    void mouseMoveEvent(QMouseEvent* event) override {
        const QPoint p = event->position().toPoint();
        FMoved(p.x(), p.y(), event->buttons());
    }

private:
    // Refers to the dialog's own image rather than a copy: what DrawPreview paints there appears
    // at the next repaint.
    const QImage& FPreview;
    THandler FPressed, FMoved;
};

// Goes through width and height because TPrintRect's right edge is exclusive while QRect's right()
// is the last pixel inside: Left 10 and Right 110 give a width of 100, whose right() is 109.
QRect ToQRect(const TPrintRect& r) {
    return QRect(r.Left, r.Top, r.Width(), r.Height());
}

// A rectangle as the printer's device draws it: a one-pixel pen round right - left x bottom - top.
void DrawFramedRect(QPainter& painter, int width, int height) {
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    // With a one-pixel pen the outline covers one pixel more than the size passed: for the
    // 301-pixel frame drawRect gets 300 and covers pixels 0 to 300.
    painter.drawRect(0, 0, width - 1, height - 1);
}

// The whole bitmap stretched into the rectangle, pixel by pixel without smoothing. An empty bitmap
// or rectangle draws nothing: the page then stays without the image.
void StretchBitmapTo(QPainter& painter, const TPrintRect& rect, const TScreenBitmap& bitmap) {
    const QImage image = ScreenImage(bitmap);
    if (image.isNull() || rect.Width() <= 0 || rect.Height() <= 0) return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(ToQRect(rect), image);
}

QAction* AddTool(QToolBar* bar, const char* name, const QString& hint, const QString& longHint,
                 QStyle::StandardPixmap picture) {
    // The tool bar owns the new action, so the returned pointer must not be deleted.
    QAction* action = bar->addAction(bar->style()->standardIcon(picture), hint);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(hint);
    action->setStatusTip(longHint);
    return action;
}

} // namespace

TfrmPrint::TfrmPrint(QWidget* parent)
    : QDialog(parent), FPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    setObjectName(QStringLiteral("frmPrint"));
    setWindowTitle(QStringLiteral("Print"));
    InstallHelpContext(this, PrintHelpContext);
    ApplySystemFont(this);
    FPreview = QImage(PreviewFrame, PreviewFrame, QImage::Format_RGB32);
    // A new QImage has undefined pixels until something is drawn into it.
    FPreview.fill(Qt::white);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    tbnPrint = AddTool(ToolBar1, "tbnPrint", QStringLiteral("Print"), QStringLiteral("Print"),
                       QStyle::SP_DialogSaveButton);
    tbnSetup = AddTool(ToolBar1, "tbnSetup", QStringLiteral("Printer Setup"),
                       QStringLiteral("Setup the printer and paper"),
                       QStyle::SP_FileDialogDetailedView);
    ToolBar1->addSeparator();
    tbnLeft = AddTool(ToolBar1, "tbnLeft", QStringLiteral("Move Left"),
                      QStringLiteral("Move the image left"), QStyle::SP_ArrowLeft);
    tbnRight = AddTool(ToolBar1, "tbnRight", QStringLiteral("Move Right"),
                       QStringLiteral("Move the image right"), QStyle::SP_ArrowRight);
    tbnUp = AddTool(ToolBar1, "tbnUp", QStringLiteral("Move Up"),
                    QStringLiteral("Move the image up"), QStyle::SP_ArrowUp);
    tbnDown = AddTool(ToolBar1, "tbnDown", QStringLiteral("Move Down"),
                      QStringLiteral("Move the image down"), QStyle::SP_ArrowDown);
    ToolBar1->addSeparator();
    tbnCenter = AddTool(ToolBar1, "tbnCenter", QStringLiteral("Center"),
                        QStringLiteral("Center the image on the page"),
                        QStyle::SP_TitleBarNormalButton);
    // Being checkable, the action sends its new checked state with triggered, and btnCenterClick
    // takes that as down.
    tbnCenter->setCheckable(true);
    ToolBar1->addSeparator();
    tbnReset = AddTool(ToolBar1, "tbnReset", QStringLiteral("Reset Size and Position"),
                       QStringLiteral("Reset to original size and position"),
                       QStyle::SP_BrowserReload);

    grpPreview = new QGroupBox(QStringLiteral("Preview"), this);
    grpPreview->setObjectName(QStringLiteral("grpPreview"));
    imgPreview = new TPreviewBox(
        FPreview,
        [this](int x, int y, Qt::MouseButtons b) { imgPreviewMouseDown(x, y, b); },
        [this](int x, int y, Qt::MouseButtons b) { imgPreviewMouseMove(x, y, b); }, grpPreview);
    imgPreview->setObjectName(QStringLiteral("imgPreview"));
    lblDrag = new QLabel(
        QStringLiteral("Click and hold the left mouse button to drag the image."), grpPreview);
    auto* previewLayout = new QVBoxLayout(grpPreview);
    previewLayout->addWidget(imgPreview, 0, Qt::AlignHCenter);
    previewLayout->addWidget(lblDrag, 0, Qt::AlignHCenter);

    grpScaling = new QGroupBox(QStringLiteral("Image Scaling"), this);
    grpScaling->setObjectName(QStringLiteral("grpScaling"));
    trkScale = new QSlider(Qt::Horizontal, grpScaling);
    trkScale->setObjectName(QStringLiteral("trkScale"));
    trkScale->setRange(ScaleTrackMin, ScaleTrackMax);
    trkScale->setValue(ScaleTrackStart);
    trkScale->setTickInterval(5);
    trkScale->setTickPosition(QSlider::TicksBelow);
    edtScale = new TKivSpin(grpScaling);
    edtScale->setObjectName(QStringLiteral("edtScale"));
    edtScale->SetFloatFormat(QStringLiteral("0.00"));
    // The limits come from the slider's ends, 1 and 160, which give 10 and 1600 per cent, so both
    // controls cover the same range.
    edtScale->SetMinValue(SpinOfTrack(ScaleTrackMin));
    edtScale->SetMaxValue(SpinOfTrack(ScaleTrackMax));
    edtScale->SetIncrement(10);
    edtScale->SetValue(SpinOfTrack(ScaleTrackStart));
    auto* scaling = new QGridLayout(grpScaling);
    scaling->addWidget(new QLabel(QStringLiteral("Smaller"), grpScaling), 0, 0);
    scaling->addWidget(trkScale, 0, 1);
    scaling->addWidget(new QLabel(QStringLiteral("Larger"), grpScaling), 0, 2);
    scaling->addWidget(edtScale, 0, 3);
    scaling->addWidget(new QLabel(QStringLiteral("%"), grpScaling), 0, 4);

    btnPrint = new QPushButton(QStringLiteral("Print"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnClose);

    auto* layout = new QVBoxLayout(this);
    // setMenuBar takes any widget and places it along the top edge, outside the layout's margins.
    layout->setMenuBar(ToolBar1);
    layout->addWidget(grpPreview);
    layout->addWidget(grpScaling);
    layout->addLayout(buttons);
    resize(353, 537);

    // The dialog stores the user's choices in the printer it is given, so only the acceptance has
    // to be returned.
    SetupPrinter = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, this);
        dialog.setWindowTitle(QStringLiteral("Printer Setup"));
        return dialog.exec() == QDialog::Accepted;
    };
    // The signals are connected after the slider and the spin edit have their starting values, so
    // setting those above runs no handler.
    connect(tbnPrint, &QAction::triggered, this, &TfrmPrint::PrintImage);
    connect(btnPrint, &QPushButton::clicked, this, &TfrmPrint::PrintImage);
    connect(tbnSetup, &QAction::triggered, this, &TfrmPrint::btnSetupClick);
    connect(tbnLeft, &QAction::triggered, this, [this] { Move(-PrintMoveStep, 0); });
    connect(tbnRight, &QAction::triggered, this, [this] { Move(PrintMoveStep, 0); });
    connect(tbnUp, &QAction::triggered, this, [this] { Move(0, -PrintMoveStep); });
    connect(tbnDown, &QAction::triggered, this, [this] { Move(0, PrintMoveStep); });
    connect(tbnCenter, &QAction::triggered, this, &TfrmPrint::btnCenterClick);
    connect(tbnReset, &QAction::triggered, this, &TfrmPrint::btnResetClick);
    connect(trkScale, &QSlider::valueChanged, this, &TfrmPrint::trkScaleChange);
    connect(edtScale, &TKivSpin::Change, this, &TfrmPrint::edtScaleChange);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

// Defined here, where QPrinter is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
TfrmPrint::~TfrmPrint() = default;

int TfrmPrint::Execute(const TScreenBitmap& bitmap, const QString& currentName) {
    // The bitmap is borrowed, not copied, and must stay alive until exec() returns. FormShow needs
    // it already set, because it draws the first preview.
    FBitmap = &bitmap;
    FCurrentName = currentName;
    FormShow();
    const int result = exec();
    // Without a bitmap PrintImage returns at once and DrawPreview shows a bare page, so a call
    // between uses cannot reach a bitmap that is gone.
    FBitmap = nullptr;
    return result;
}

TPrintGeometry TfrmPrint::Geometry() const {
    // The paper and the printable area in device pixels; the printable area's corner on the
    // paper is the physical offset.
    const QRect paper = FPrinter->paperRect(QPrinter::DevicePixel).toRect();
    const QRect page = FPrinter->pageRect(QPrinter::DevicePixel).toRect();
    // The page's corner is measured from the paper's own corner, so the offsets do not depend on
    // where the paper rectangle has its origin. A page from 100 to 4900 on paper 5000 wide gives
    // an offset of 100 and a width of 4800.
    return {paper.width(), paper.height(), page.left() - paper.left(),
            page.top() - paper.top(), page.width(), page.height()};
}

TPrintSize TfrmPrint::BitmapSize() const {
    if (!FBitmap) return {};
    return {FBitmap->Width(), FBitmap->Height()};
}

void TfrmPrint::FormShow() {
    // The slider keeps its position between uses, so the scale is read back from it; Centred is
    // left as it was.
    FPlacement.Scale = ScaleOfTrack(trkScale->value());
    FPlacement.OffsetX = FPlacement.OffsetY = 0;
    FDragging = false;
    SizePreview();
    ShowPrinterName();
}

void TfrmPrint::ShowPrinterName() {
    // A PDF file has no printer name; its file stands for it.
    QString name = FPrinter->printerName();
    if (name.isEmpty()) name = FPrinter->outputFileName();
    tbnPrint->setToolTip(QStringLiteral("Print - ") + name);
    grpPreview->setTitle(QStringLiteral("Preview - ") + name);
}

void TfrmPrint::SizePreview() {
    const TPrintGeometry page = Geometry();
    // The whole frame is repainted, since the new page may be narrower or shorter than the last
    // one and would leave parts of it visible.
    FPreview.fill(Qt::white);
    {
        // This painter must be gone before DrawPreview opens its own: an image can be painted by
        // one painter at a time.
        QPainter painter(&FPreview);
        DrawFramedRect(painter, PreviewFrame, PreviewFrame);
    }
    // The qualifier is needed because the member PreviewSize() hides the free function of that
    // name. Size and offsets are settled before drawing, which uses both.
    FPreviewSize = qv::PreviewSize(page);
    DropOffsetsBeyondPage(page, FPlacement);
    DrawPreview();
}

void TfrmPrint::DrawPreview() {
    // The shift is really dropped, not just ignored, so switching centring off starts from 0
    // instead of an old position.
    if (FPlacement.Centred) FPlacement.OffsetX = FPlacement.OffsetY = 0;
    QPainter painter(&FPreview);
    // The image is seen only where it lands on the page.
    painter.setClipRect(0, 0, FPreviewSize.Width, FPreviewSize.Height);
    // Painting the page white again wipes the image from its previous place.
    DrawFramedRect(painter, FPreviewSize.Width, FPreviewSize.Height);
    if (FBitmap)
        StretchBitmapTo(painter,
                        PreviewRect(Geometry(), FPreviewSize, BitmapSize(), FPlacement),
                        *FBitmap);
    imgPreview->update();
}

void TfrmPrint::PrintImage() {
    // The flag refuses a nested call, should events be handled while the job is being painted.
    if (FPrinting || FPrinter->printerState() == QPrinter::Active || !FBitmap) return;
    FPrinting = true;
    tbnPrint->setEnabled(false);
    btnPrint->setEnabled(false);
    // Set-up is locked too, so that the printer cannot be changed in the middle of a job.
    tbnSetup->setEnabled(false);
    FPrinter->setDocName(QString::fromUtf8(PrintJobPrefix) + FCurrentName);
    if (FPlacement.Centred) FPlacement.OffsetX = FPlacement.OffsetY = 0;
    FPrinted = qv::PrintedRect(Geometry(), BitmapSize(), FPlacement);
    QPainter painter;
    // If the printer cannot start the job, nothing is drawn; the buttons come back in either case.
    // No new page is asked for, so the job has one page.
    if (painter.begin(FPrinter.get())) {
        StretchBitmapTo(painter, FPrinted, *FBitmap);
        painter.end();
    }
    tbnPrint->setEnabled(true);
    btnPrint->setEnabled(true);
    tbnSetup->setEnabled(true);
    FPrinting = false;
}

void TfrmPrint::btnSetupClick() {
    // A cancelled set-up leaves the preview and the shift alone; a confirmed one may change both
    // the page's shape and the printer's name.
    if (!SetupPrinter(*FPrinter)) return;
    SizePreview();
    ShowPrinterName();
}

void TfrmPrint::Move(std::int32_t dx, std::int32_t dy) {
    // No limit is applied, so the image can be moved right off the page; Reset or centring brings
    // it back.
    FPlacement.OffsetX += dx;
    FPlacement.OffsetY += dy;
    DrawPreview();
}

void TfrmPrint::btnCenterClick(bool down) {
    FPlacement.Centred = down;
    // Reset goes with the arrows because it changes the position; the scale controls stay usable
    // while centred.
    for (QAction* a : {tbnLeft, tbnRight, tbnUp, tbnDown, tbnReset})
        a->setEnabled(!down);
    DrawPreview();
}

void TfrmPrint::btnResetClick() {
    FPlacement.OffsetX = FPlacement.OffsetY = 0;
    FPlacement.Scale = 1;
    // setValue signals only a real change. From position 25 it runs trkScaleChange, but with the
    // slider already at 10 nothing follows, hence the scale set directly above and the redraw
    // below.
    trkScale->setValue(ScaleTrackStart);
    DrawPreview();
}

void TfrmPrint::trkScaleChange(int position) {
    FPlacement.Scale = ScaleOfTrack(position);
    if (!FScaleTyped) {
        // Blocked so that this update does not come back through edtScaleChange. Position 25 means
        // a scale of 2.5 and shows 250 per cent.
        const QSignalBlocker quiet(edtScale);
        edtScale->SetValue(SpinOfTrack(position));
    }
    DrawPreview();
}

// The bar follows the typed value; the text is left as typed, or each keystroke would be
// overwritten by the bar's rounded value.
void TfrmPrint::edtScaleChange() {
    FScaleTyped = true;
    // The slider's signal calls trkScaleChange before setValue returns, so the flag is up exactly
    // while that handler runs.
    trkScale->setValue(TrackOfSpin(edtScale->Value()));
    FScaleTyped = false;
}

void TfrmPrint::imgPreviewMouseDown(int x, int y, Qt::MouseButtons buttons) {
    if (!(buttons & Qt::LeftButton)) return;
    FDragX = x;
    FDragY = y;
    // Tested anew at each left press, so a press beside the image, or while centred, also clears
    // an earlier drag.
    FDragging = HitImage(Geometry(), FPreviewSize, BitmapSize(), FPlacement, x, y);
}

void TfrmPrint::imgPreviewMouseMove(int x, int y, Qt::MouseButtons buttons) {
    // Releases are not handled: the drag stops because later moves lack the left button, even
    // though FDragging stays set until the next press.
    if (!(buttons & Qt::LeftButton) || !FDragging) return;
    const TPrintSize step = DragStep(Geometry(), FPreviewSize, x - FDragX, y - FDragY);
    FPlacement.OffsetX += step.Width;
    FPlacement.OffsetY += step.Height;
    DrawPreview();
    // The next move is measured from here; keeping the first press point would add the whole
    // distance again at each event.
    FDragX = x;
    FDragY = y;
}

} // namespace qv
