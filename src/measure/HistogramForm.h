#pragma once
// TfrmHistogram: the modal window that charts how often each sample value occurs in the current
// image: one black stepped area for a grey image; three stepped lines (red, green, blue), one of
// them, or their mean for a colour image. The vertical axis is logarithmic or linear; the chart
// can be saved as a BMP file, copied, printed and edited through the chart options dialog.
#include <QDialog>
#include <QImage>
#include <QList>
#include <QPointF>
#include <array>
#include <memory>
#include <string>

class QAbstractAxis;
class QAreaSeries;
class QChart;
class QChartView;
class QComboBox;
class QLineSeries;
class QLogValueAxis;
class QToolBar;
class QToolButton;
class QValueAxis;

namespace qv {

class IMessageSink;
class TFImage;
class TChartFile;
class TfrmChartOpt;

constexpr int HistogramHelpContext = 540;

class TfrmHistogram : public QDialog {
    Q_OBJECT
public:
    enum THistogramType { htRGB = 0, htRed = 1, htGreen = 2, htBlue = 3, htIntensity = 4 };

    explicit TfrmHistogram(IMessageSink& messages, QWidget* parent = nullptr);
    ~TfrmHistogram() override;

    // Refills the chart from the whole image: the grey or the colour form.
    void FillFromImage(const TFImage& image);

    // The bins of SeriesN (1 … 5) as filled: (sample value, count), before they became steps.
    const QList<QPointF>& Bins(int series) const { return FBins[series - 1]; }
    bool LogScale() const { return FLogScale; }
    QChart* Chart() const;

    // The chart on a white background, at the chart's size.
    QImage RenderChart() const;
    // What the Save, Copy and Print buttons do.
    TChartFile& ChartFile() { return *FChartFile; }

    QToolBar* ToolBar1;
    QToolButton* btnSave;
    QToolButton* btnCopy;
    QToolButton* btnPrint;
    QComboBox* cmbHistogramType;
    QToolButton* btnLog;
    QToolButton* ToolButton3;
    QChartView* Chart1;
    QAreaSeries* Series1;
    QLineSeries* Series2;
    QLineSeries* Series3;
    QLineSeries* Series4;
    QAreaSeries* Series5;
    TfrmChartOpt* frmChartOpt;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CreateToolBar();
    void CreateChart();
    void FillGrey(const TFImage& image);
    void FillColour(const TFImage& image);
    void cmbHistogramTypeChange();
    // Series1 … Series5 shown or hidden.
    void ShowSeries(const bool (&shown)[5]);
    void btnLogClick();
    void ShowFileName();
    // Draws the bins as steps on the current vertical axis and fits both axes to them.
    void DrawBins();
    void SetVerticalAxis(QAbstractAxis* axis);

    IMessageSink& FMessages;
    std::array<QList<QPointF>, 5> FBins;
    bool FLogScale = true;
    std::string FFileName;
    QValueAxis* FAxisX;
    QValueAxis* FLinearY;
    QLogValueAxis* FLogY;
    std::unique_ptr<TChartFile> FChartFile;
};

} // namespace qv
