#pragma once
// What the chart windows do with their chart: render it on white, save it as a BMP file, copy it
// to the clipboard and print it, one landscape page per copy. One piece for every chart window.
#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <string>

class QChartView;
class QPrinter;
class QToolBar;
class QToolButton;
class QWidget;

namespace qv {

// The chart on a white background, at the view's size, with any pending layout done.
QImage RenderChartView(QChartView& view);
// Prints the chart copies times, each on its own landscape page; the printer's orientation is
// restored afterwards.
void PrintChartView(QChartView& view, QPrinter& printer, int copies);
// The save dialog for a chart picture: "*.bmp" by default; empty when cancelled.
QString AskChartSaveName(QWidget* parent);

// Writes the picture as a 24-bit BMP through the safe writer, so a failed save leaves an old file
// whole; false with the reason in failure ("<name> cannot be saved: <reason>.").
bool SaveChartBitmap(const QImage& picture, const QString& name, std::string& failure);
// Shows a failed save's reason in a warning box over owner.
void WarnSaveFailed(QWidget* owner, const std::string& failure);

// A text button at the end of a chart window's tool bar, named for the tests.
QToolButton* AddChartButton(QToolBar& bar, const QString& name, const QString& text,
                            const QString& hint);

// A chart window's tool bar (named "ToolBar1") starting with its Save, Copy and Print buttons.
struct TChartToolBar {
    QToolBar* Bar;
    QToolButton* Save;
    QToolButton* Copy;
    QToolButton* Print;
};
TChartToolBar MakeChartToolBar(QWidget* owner);

class TChartFile;
// A chart window's body: the tool bar above the chart, which takes the rest; the tool bar's Save,
// Copy and Print buttons wired to the chart file.
void LayOutChartWindow(QWidget& window, const TChartToolBar& bar, QChartView& view,
                       TChartFile& file);

// The save, copy and print buttons of a chart window.
class TChartFile {
public:
    TChartFile(QChartView& view, QWidget* owner);
    ~TChartFile();

    // Saves the rendered chart as BMP; an empty name asks through ChooseSaveName.
    void Save(const QString& fileName);
    void Copy();
    // Asks through AskPrinter, then prints the copies chosen there.
    void Print();
    // The printer; its settings stay from one print to the next.
    QPrinter& Printer();

    // The save dialog (an empty name cancels) and the print dialog (false cancels): replaceable
    // so that tests need no native dialog.
    std::function<QString()> ChooseSaveName;
    std::function<bool(QPrinter&)> AskPrinter;
    // Shows why a save failed (a warning box unless replaced).
    std::function<void(const std::string&)> ShowFailure;

private:
    QChartView& FView;
    std::unique_ptr<QPrinter> FPrinter;
};

} // namespace qv
