/*
 * Saves, copies and prints a chart view from a small tool bar. Saving and copying share one
 * rendering of the view into an image, while printing draws the view straight onto the pages.
 * TChartFile joins these steps to the dialogs, which it reaches through callables, and the window
 * layout connects the buttons to it. The view is held by reference and must outlive it.
 */
#include "ChartFile.h"

#include "core/BitmapFile.h"

#include <QChartView>
#include <QClipboard>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

QImage RenderChartView(QChartView& view) {
    // The chart lays itself out in posted events: a change made just before must show.
    QCoreApplication::sendPostedEvents();
    QImage picture(view.size(), QImage::Format_RGB32);
    // A new QImage has undefined pixels, so it is filled before the view is drawn over it.
    picture.fill(Qt::white);
    QPainter painter(&picture);
    view.render(&painter);
    return picture;
}

void PrintChartView(QChartView& view, QPrinter& printer, int copies) {
    QCoreApplication::sendPostedEvents();
    // The caller's printer may be used again, so its orientation is put back at the end, even when
    // painting could not begin.
    const QPageLayout::Orientation previous = printer.pageLayout().orientation();
    printer.setPageOrientation(QPageLayout::Landscape);
    QPainter painter;
    if (painter.begin(&printer)) {
        // The painter's origin is already the corner of the printable area; keeping the offset of
        // pageRect would add the margin a second time.
        const QRectF page(QPointF(0, 0), printer.pageRect(QPrinter::DevicePixel).size());
        for (int copy = 0; copy < copies; ++copy) {
            // The first page is there once painting begins, so three copies ask for two new pages.
            // A printer that refuses one ends the run.
            if (copy > 0 && !printer.newPage()) break;
            view.render(&painter, page);
        }
        painter.end();
    }
    printer.setPageOrientation(previous);
}

QToolButton* AddChartButton(QToolBar& bar, const QString& name, const QString& text,
                            const QString& hint) {
    // The bar is the parent and so deletes the button.
    auto* button = new QToolButton(&bar);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(hint);
    bar.addWidget(button);
    return button;
}

TChartToolBar MakeChartToolBar(QWidget* owner) {
    auto* bar = new QToolBar(owner);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    const QString save = QStringLiteral("Save"), copy = QStringLiteral("Copy"),
                  print = QStringLiteral("Print");
    // A braced list is evaluated from left to right, so the buttons are added in the order Save,
    // Copy, Print.
    return {bar, AddChartButton(*bar, QStringLiteral("btnSave"), save, save),
            AddChartButton(*bar, QStringLiteral("btnCopy"), copy, copy),
            AddChartButton(*bar, QStringLiteral("btnPrint"), print, print)};
}

void LayOutChartWindow(QWidget& window, const TChartToolBar& bar, QChartView& view,
                       TChartFile& file) {
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar.Bar);
    // The stretch of 1 gives the view the height the bar does not need.
    layout->addWidget(&view, 1);
    // The buttons and the file live and die with the window.
    QObject::connect(bar.Save, &QToolButton::clicked, bar.Save, [&file] { file.Save({}); });
    QObject::connect(bar.Copy, &QToolButton::clicked, bar.Copy, [&file] { file.Copy(); });
    QObject::connect(bar.Print, &QToolButton::clicked, bar.Print, [&file] { file.Print(); });
}

QString AskChartSaveName(QWidget* parent) {
    QFileDialog dialog(parent, QStringLiteral("Save"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("bmp"));
    dialog.setNameFilters(
        {QStringLiteral("Bitmap Files (*.bmp)"), QStringLiteral("All Files (*)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    // An empty name, as returned above on cancel, tells Save to stop without a message.
    return dialog.selectedFiles().first();
}

bool SaveChartBitmap(const QImage& picture, const QString& name, std::string& failure) {
    // The conversion gives three bytes per pixel in the order blue, green, red. QImage pads its
    // rows to 4 bytes, so the line length is passed along with the width: 5 pixels take 16 bytes,
    // not 15.
    const QImage rows = picture.convertToFormat(QImage::Format_BGR888);
    return SaveBitmapFile(name.toStdString(),
                          BitmapFileBytes(rows.width(), rows.height(), int(rows.bytesPerLine()),
                                          rows.constBits()),
                          failure);
}

void WarnSaveFailed(QWidget* owner, const std::string& failure) {
    QMessageBox::warning(owner, QStringLiteral("Save"), QString::fromStdString(failure));
}

TChartFile::TChartFile(QChartView& view, QWidget* owner) : FView(view) {
    // The callables keep the plain owner pointer, so the owner must be alive whenever one of them
    // runs.
    ChooseSaveName = [owner] { return AskChartSaveName(owner); };
    AskPrinter = [owner](QPrinter& printer) {
        QPrintDialog dialog(&printer, owner);
        return dialog.exec() == QDialog::Accepted;
    };
    ShowFailure = [owner](const std::string& failure) { WarnSaveFailed(owner, failure); };
}

// Out of line: the header only declares QPrinter.
TChartFile::~TChartFile() = default;

void TChartFile::Save(const QString& fileName) {
    // A given name skips the dialog; the buttons pass an empty one.
    const QString name = fileName.isEmpty() ? ChooseSaveName() : fileName;
    if (name.isEmpty()) return;
    std::string failure;
    // The view is rendered only now, after the dialog has closed, so the file shows the chart as
    // it is at that moment.
    if (!SaveChartBitmap(RenderChartView(FView), name, failure)) ShowFailure(failure);
}

void TChartFile::Copy() {
    QGuiApplication::clipboard()->setImage(RenderChartView(FView));
}

QPrinter& TChartFile::Printer() {
    // Made on first use and then kept, so settings chosen in one print dialog are there for the
    // next.
    if (!FPrinter) FPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *FPrinter;
}

void TChartFile::Print() {
    QPrinter& printer = Printer();
    if (!AskPrinter(printer)) return;
    // The copies are pages of their own, so the print system must not repeat them.
    const int copies = printer.copyCount();
    // The count is read before it is reset, and PrintChartView makes the copies: for 3 the printer
    // is told 1 and receives three pages.
    printer.setCopyCount(1);
    PrintChartView(FView, printer, copies);
}

} // namespace qv
