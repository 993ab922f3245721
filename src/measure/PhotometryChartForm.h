#pragma once
// TfrmPhotometryChart: the magnitudes of the photometry report, one point per report row, as a
// line with square markers or as a scatter of squares. The chart can be saved as a BMP file,
// copied, printed and edited through the chart options dialog.
#include <QList>
#include <QWidget>
#include <memory>

class QChart;
class QChartView;
class QLineSeries;
class QScatterSeries;
class QToolBar;
class QToolButton;
class QValueAxis;

namespace qv {

class TChartFile;
class TfrmChartOpt;

class TfrmPhotometryChart : public QWidget {
    Q_OBJECT
public:
    explicit TfrmPhotometryChart(QWidget* parent = nullptr);
    ~TfrmPhotometryChart() override;

    // Both series get the points (observation number, magnitude).
    void SetMagnitudes(const QList<double>& magnitudes);

    QChart* Chart() const;
    QValueAxis* MagnitudeAxis() const { return FAxisY; }
    TChartFile& ChartFile() { return *FChartFile; }

    QToolBar* ToolBar1;
    QToolButton* btnSave;
    QToolButton* btnCopy;
    QToolButton* btnPrint;
    QToolButton* btnOptions;
    QChartView* Chart1;
    QLineSeries* Series1;
    QScatterSeries* Series2;
    TfrmChartOpt* frmChartOpt;

private:
    void CreateChart();

    QValueAxis* FAxisX;
    QValueAxis* FAxisY;
    std::unique_ptr<TChartFile> FChartFile;
};

} // namespace qv
