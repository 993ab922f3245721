/*
 * Turns an image's histogram into five lists of bins and draws them as stepped series on a shared
 * horizontal axis and one of two vertical axes. FillFromImage empties the lists, fills those for a
 * grey or a colour image and calls DrawBins, which rebuilds the series and the axis ranges from
 * them. Switching the scale redraws from the same bins without reading the image again, while
 * choosing a channel only shows or hides series. The toolbar and the chart must exist before the
 * chart file is made and the signals are connected.
 */
#include "HistogramForm.h"

#include "ChartFile.h"
#include "ChartLook.h"
#include "ChartOptForm.h"
#include "Statistics.h"
#include "core/fimage.h"
#include "view/ChartSteps.h"
#include "view/HelpViewer.h"

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QToolBar>
#include <QToolButton>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <filesystem>

namespace qv {
namespace {

QAreaSeries* CreateArea(const char* name) {
    auto* series = new QAreaSeries;
    series->setObjectName(QString::fromLatin1(name));
    // An area series fills the space between two lines; both are its children and are deleted with
    // it.
    series->setUpperSeries(new QLineSeries(series));
    series->setLowerSeries(new QLineSeries(series));
    series->setBrush(Qt::black);
    series->setPen(QPen(Qt::black, 1));
    return series;
}

void SetAxisLook(QAbstractAxis* axis, const QString& title) {
    axis->setTitleText(title);
    axis->setGridLineVisible(false);
    axis->setMinorGridLineVisible(false);
}

// Labels at round values: a step of 1, 2 or 5 times a power of ten giving about five of them.
double RoundStep(double range) {
    // The range must be above zero for the logarithm, which DrawBins ensures. For 255, 255 / 5 =
    // 51 gives a power of 10; steps of 10 and 20 would make 25.5 and 12.75 intervals, so 50 with
    // 5.1 is taken.
    const double power = std::pow(10, std::floor(std::log10(range / 5)));
    for (const double factor : {1.0, 2.0, 5.0})
        if (range / (factor * power) <= 7) return factor * power;
    // Reached when even five times the power leaves more than seven intervals: a range of 40 has
    // power 1 and 40 / 5 = 8, so the step is 10.
    return 10 * power;
}

} // namespace

TfrmHistogram::TfrmHistogram(IMessageSink& messages, QWidget* parent)
    : QDialog(parent), FMessages(messages) {
    setObjectName(QStringLiteral("frmHistogram"));
    setWindowTitle(QStringLiteral("Histogram"));
    InstallHelpContext(this, HistogramHelpContext);
    resize(640, 480);
    CreateToolBar();
    CreateChart();
    frmChartOpt = new TfrmChartOpt(this);
    // Takes the view by reference, so CreateChart has to run first. As a member it is destroyed
    // before the base class deletes the child widgets, so the view outlives it.
    FChartFile = std::make_unique<TChartFile>(*Chart1, this);

    LayOutChartWindow(*this, {ToolBar1, btnSave, btnCopy, btnPrint}, *Chart1, *FChartFile);
    connect(btnLog, &QToolButton::clicked, this, &TfrmHistogram::btnLogClick);
    connect(ToolButton3, &QToolButton::clicked, this, [this] { frmChartOpt->Edit(*Chart()); });
    // Connected only now because filling the empty box already changes its index, and the slot
    // needs the series that CreateChart makes.
    connect(cmbHistogramType, &QComboBox::currentIndexChanged, this,
            &TfrmHistogram::cmbHistogramTypeChange);
}

// Out of line: the header only declares TChartFile.
TfrmHistogram::~TfrmHistogram() = default;

void TfrmHistogram::CreateToolBar() {
    const TChartToolBar bar = MakeChartToolBar(this);
    ToolBar1 = bar.Bar;
    btnSave = bar.Save;
    btnCopy = bar.Copy;
    btnPrint = bar.Print;
    ToolBar1->addSeparator();
    cmbHistogramType = new QComboBox(ToolBar1);
    cmbHistogramType->setObjectName(QStringLiteral("cmbHistogramType"));
    cmbHistogramType->addItems({QStringLiteral("RGB"), QStringLiteral("Red"),
                                QStringLiteral("Green"), QStringLiteral("Blue"),
                                QStringLiteral("Intensity")});
    ToolBar1->addWidget(cmbHistogramType);
    btnLog = AddChartButton(*ToolBar1, QStringLiteral("btnLog"), QStringLiteral("Log"),
                            QStringLiteral("Log Scale"));
    btnLog->setCheckable(true);
    btnLog->setChecked(FLogScale);
    ToolButton3 = AddChartButton(*ToolBar1, QStringLiteral("ToolButton3"),
                                 QStringLiteral("Options"), QStringLiteral("Chart Options"));
}

void TfrmHistogram::CreateChart() {
    QChart* chart = NewGradientChart(QStringLiteral("Histogram"));
    SetLargeChartTitle(*chart);

    Series1 = CreateArea("Series1");
    Series2 = NewChartLine("Series2", Qt::red);
    Series3 = NewChartLine("Series3", Qt::green);
    Series4 = NewChartLine("Series4", Qt::blue);
    Series5 = CreateArea("Series5");
    Series5->setName(QStringLiteral("Intensity"));

    FAxisX = new QValueAxis(this);
    SetAxisLook(FAxisX, QStringLiteral("Pixel Value"));
    FAxisX->setLabelFormat(QStringLiteral("%g"));
    // Dynamic ticks sit at the anchor plus multiples of the interval, which DrawBins sets;
    // anchored at 0, they fall on round values.
    FAxisX->setTickType(QValueAxis::TicksDynamic);
    FAxisX->setTickAnchor(0);
    FLinearY = new QValueAxis(this);
    SetAxisLook(FLinearY, QStringLiteral("Frequency"));
    FLinearY->setLabelFormat(QStringLiteral("%g"));
    FLinearY->setTickType(QValueAxis::TicksDynamic);
    FLinearY->setTickAnchor(0);
    FLogY = new QLogValueAxis(this);
    SetAxisLook(FLogY, QStringLiteral("Frequency"));
    FLogY->setBase(10);
    FLogY->setLabelFormat(QStringLiteral("%g"));
    chart->addAxis(FAxisX, Qt::AlignBottom);
    chart->addAxis(FLogY, Qt::AlignLeft);
    chart->addAxis(FLinearY, Qt::AlignLeft);
    // The logarithmic axis starts as the shown one, matching the initial value of FLogScale and
    // the checked Log button.
    FLinearY->setVisible(false);
    for (QAbstractSeries* series :
         std::initializer_list<QAbstractSeries*>{Series1, Series2, Series3, Series4, Series5}) {
        // Axes and series must both be in the chart before they can be attached to each other.
        chart->addSeries(series);
        series->attachAxis(FAxisX);
        series->attachAxis(FLogY);
        series->setVisible(false);
    }
    Series1->setVisible(true);

    Chart1 = NewChartView(chart, this);
    // With the bins still empty this sets the starting ranges: 0 to 255 across and 0 to 1 on the
    // linear axis.
    DrawBins();
}

QChart* TfrmHistogram::Chart() const {
    return Chart1->chart();
}

void TfrmHistogram::FillFromImage(const TFImage& image) {
    FFileName = std::filesystem::path(image.FileName).filename().string();
    // All five lists are emptied because a grey image fills only the first and a colour image only
    // the other four; leftovers would still be drawn and would stretch the axes.
    for (QList<QPointF>& bins : FBins)
        bins.clear();
    const TImageKind kind = image.Kind();
    if (kind == TImageKind::RGB24 || kind == TImageKind::RGB48)
        FillColour(image);
    else
        FillGrey(image);
    // Chart titles are rich text.
    Chart()->setTitle(
        (QStringLiteral("Histogram - ") + QString::fromStdString(FFileName)).toHtmlEscaped());
    DrawBins();
}

void TfrmHistogram::FillGrey(const TFImage& image) {
    cmbHistogramType->setEnabled(false);
    // Shown directly, not through the type box, which has no entry for the grey series.
    ShowSeries({true, false, false, false, false});
    const TAreaGreyHistogram histogram = AreaHistogram(WholeImage(image), image, FMessages);
    // Dividing the bin number by Scale gives the sample value; a Scale of 1 keeps the bins at 0 to
    // 255.
    for (int i = 0; i < 256; ++i)
        FBins[0] << QPointF(i / histogram.Scale, histogram.Counts[i]);
}

void TfrmHistogram::FillColour(const TFImage& image) {
    cmbHistogramType->setEnabled(true);
    // The box signals only when its index really changes. Blocking it and calling the slot by hand
    // runs the slot exactly once, also when "RGB" was already chosen, as Series1 may still be
    // showing from a grey image.
    const QSignalBlocker quiet(cmbHistogramType);
    cmbHistogramType->setCurrentIndex(htRGB);
    cmbHistogramTypeChange();
    const TAreaColourHistogram histogram = AreaColourHistogram(WholeImage(image), image, FMessages);
    for (int i = 0; i < 256; ++i) {
        const double x = i / histogram.Scale;
        const auto& counts = histogram.Counts[i];
        // Channels 0, 1 and 2 go to the bins of Series2, Series3 and Series4, drawn in red, green
        // and blue.
        for (int c = 0; c < 3; ++c)
            FBins[1 + c] << QPointF(x, counts[c]);
        // The cast makes the sum and the division floating point: counts of 1, 1 and 2 give 1.33,
        // not 1.
        FBins[4] << QPointF(x, (double(counts[0]) + counts[1] + counts[2]) / 3);
    }
}

void TfrmHistogram::DrawBins() {
    // A logarithmic axis has no place for zero, so there the steps stand on LogChartFloor instead.
    const double floor = FLogScale ? LogChartFloor : 0;
    Series1->upperSeries()->replace(StairLine(FBins[0], floor));
    Series1->lowerSeries()->replace(BaseLine(FBins[0], floor));
    Series2->replace(StairLine(FBins[1], floor));
    Series3->replace(StairLine(FBins[2], floor));
    Series4->replace(StairLine(FBins[3], floor));
    Series5->upperSeries()->replace(StairLine(FBins[4], floor));
    Series5->lowerSeries()->replace(BaseLine(FBins[4], floor));

    double highest = 0, right = 0;
    // Hidden series count too, so the ranges stay the same when another channel is chosen.
    for (const QList<QPointF>& bins : FBins) {
        highest = std::max(highest, HighestPoint(bins));
        // The bins were added in rising order, so the last one lies furthest right.
        if (!bins.isEmpty()) right = std::max(right, bins.last().x());
    }
    FAxisX->setRange(0, right > 0 ? right : 255);
    FAxisX->setTickInterval(RoundStep(FAxisX->max()));
    // Leaves five percent free above the highest bin: a peak of 1000 gives a range up to 1050 with
    // ticks every 200. The lower limit of 1 keeps the range above zero for an empty chart.
    FLinearY->setRange(0, std::max(1.0, highest * 1.05));
    FLinearY->setTickInterval(RoundStep(FLinearY->max()));
    // Twice the peak gives headroom on a logarithmic scale: 1000 ends at 2000, and the axis
    // reaches at least 10.
    FLogY->setRange(LogChartFloor, std::max(10.0, highest * 2));
}

void TfrmHistogram::cmbHistogramTypeChange() {
    // Series1 … Series5 shown by "RGB", "Red", "Green", "Blue" and "Intensity".
    static constexpr bool Shown[5][5] = {{false, true, true, true, false},
                                         {false, true, false, false, false},
                                         {false, false, true, false, false},
                                         {false, false, false, true, false},
                                         {false, false, false, false, true}};
    const int type = cmbHistogramType->currentIndex();
    // The index is -1 when nothing is selected; the visible series then stay.
    if (type >= 0 && type < 5) ShowSeries(Shown[type]);
}

void TfrmHistogram::ShowSeries(const bool (&shown)[5]) {
    QAbstractSeries* const all[] = {Series1, Series2, Series3, Series4, Series5};
    for (int i = 0; i < 5; ++i)
        all[i]->setVisible(shown[i]);
}

void TfrmHistogram::btnLogClick() {
    FLogScale = !FLogScale;
    // The flag decides and the button follows it. setChecked does not emit clicked, so this slot
    // is not entered again.
    btnLog->setChecked(FLogScale);
    SetVerticalAxis(FLogScale ? static_cast<QAbstractAxis*>(FLogY) : FLinearY);
    // The steps need redrawing, not just a new axis, because their base level depends on the
    // scale.
    DrawBins();
}

// Both vertical axes stay in the chart, one of them hidden: the shown one takes over the title,
// grid and direction the user gave the other.
void TfrmHistogram::SetVerticalAxis(QAbstractAxis* axis) {
    QAbstractAxis* other = axis == FLogY ? static_cast<QAbstractAxis*>(FLinearY) : FLogY;
    // When the axis is already shown, the copying below would overwrite the user's settings with
    // those of the hidden one.
    if (axis->isVisible()) return;
    axis->setTitleText(other->titleText());
    axis->setGridLineVisible(other->isGridLineVisible());
    axis->setReverse(other->isReverse());
    other->setVisible(false);
    axis->setVisible(true);
    // Hidden series move as well, so one shown later is already on the right axis.
    for (QAbstractSeries* series : Chart()->series()) {
        series->detachAxis(other);
        series->attachAxis(axis);
    }
}

void TfrmHistogram::showEvent(QShowEvent* event) {
    // The window title is set on each showing, from the file name the last FillFromImage kept.
    ShowFileName();
    QDialog::showEvent(event);
}

void TfrmHistogram::ShowFileName() {
    setWindowTitle(QStringLiteral("Histogram - ") + QString::fromStdString(FFileName));
}

QImage TfrmHistogram::RenderChart() const {
    return RenderChartView(*Chart1);
}

} // namespace qv
