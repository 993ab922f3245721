#pragma once
// TfrmLinePlot: the tool window that charts the samples along the drawn row, column or free line
// as stepped lines: the grey samples, or a colour image's intensity and its three channels. It
// stays on top of the main window without being modal; its chart can be saved as a BMP file,
// copied, printed and edited through the chart options dialog.
#include "LinePlot.h"

#include <QList>
#include <QPointF>
#include <QWidget>
#include <array>
#include <memory>

class QChart;
class QChartView;
class QComboBox;
class QLineSeries;
class QToolBar;
class QToolButton;
class QValueAxis;

namespace qv {

class TChartFile;
class TfrmChartOpt;

constexpr int LinePlotHelpContext = 231;

class TfrmLinePlot : public QWidget {
    Q_OBJECT
public:
    enum TChannel { chIntensity = 0, chRGB = 1, chRed = 2, chGreen = 3, chBlue = 4 };

    explicit TfrmLinePlot(QWidget* parent = nullptr);
    ~TfrmLinePlot() override;

    // Refills the chart; the title names the file (without its folder) and the end points.
    void Fill(const TLinePlot& plot, const std::string& fileName);

    // The samples of SeriesN (1 … 4) as filled: (point number, value), before they became steps.
    const QList<QPointF>& Samples(int series) const { return FSamples[series - 1]; }
    QChart* Chart() const;
    TChartFile& ChartFile() { return *FChartFile; }

    QToolBar* ToolBar1;
    QToolButton* btnSave;
    QToolButton* btnCopy;
    QToolButton* btnPrint;
    QComboBox* cmbChannel;
    QToolButton* ToolButton3;
    QChartView* Chart1;
    QLineSeries* Series1;
    QLineSeries* Series2;
    QLineSeries* Series3;
    QLineSeries* Series4;
    TfrmChartOpt* frmChartOpt;

private:
    void CreateToolBar();
    void CreateChart();
    void cmbChannelChange();
    void ShowSeries(const bool (&shown)[4]);

    std::array<QList<QPointF>, 4> FSamples;
    QValueAxis* FAxisX;
    QValueAxis* FAxisY;
    std::unique_ptr<TChartFile> FChartFile;
};

} // namespace qv
