/*
 * Shows the samples along an image line as stepped curves in a tool window. The constructor builds
 * the tool bar and the chart first, because the options dialog, the file helper and the layout
 * step all work on them. Fill turns each channel of a TLinePlot into numbered points, keeps those
 * in FSamples and gives the four series the stairs made from them. After that cmbChannel only
 * switches which series are visible, so a change of channel neither rebuilds points nor moves the
 * axes.
 */
#include "LinePlotForm.h"

#include "ChartFile.h"
#include "ChartLook.h"
#include "ChartOptForm.h"
#include "view/ChartSteps.h"
#include "view/HelpViewer.h"
#include "view/SystemFont.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QLineSeries>
#include <QToolBar>
#include <QToolButton>
#include <QValueAxis>
#include <algorithm>
#include <filesystem>

namespace qv {
namespace {

// The index becomes x, counted from 0: the values 5 and 7 give (0, 5) and (1, 7). An empty channel
// gives an empty list, which Fill accepts.
QList<QPointF> Numbered(const std::vector<double>& values) {
    QList<QPointF> points;
    points.reserve(qsizetype(values.size()));
    for (std::size_t k = 0; k < values.size(); ++k)
        points << QPointF(double(k), values[k]);
    return points;
}

} // namespace

TfrmLinePlot::TfrmLinePlot(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmLinePlot"));
    setWindowTitle(QStringLiteral("Line Plot"));
    ApplySystemFont(this);
    InstallHelpContext(this, LinePlotHelpContext);
    resize(640, 400);
    // These two set ToolBar1, the buttons, cmbChannel and Chart1, which the lines below
    // dereference, so they have to run first.
    CreateToolBar();
    CreateChart();
    frmChartOpt = new TfrmChartOpt(this);
    FChartFile = std::make_unique<TChartFile>(*Chart1, this);

    LayOutChartWindow(*this, {ToolBar1, btnSave, btnCopy, btnPrint}, *Chart1, *FChartFile);
    connect(ToolButton3, &QToolButton::clicked, this, [this] { frmChartOpt->Edit(*Chart()); });
    // Connected after the box was filled: adding the first items already changes the current index
    // from -1 to 0.
    connect(cmbChannel, &QComboBox::currentIndexChanged, this, &TfrmLinePlot::cmbChannelChange);
}

// Out of line: the header only declares TChartFile.
TfrmLinePlot::~TfrmLinePlot() = default;

void TfrmLinePlot::CreateToolBar() {
    const TChartToolBar bar = MakeChartToolBar(this);
    ToolBar1 = bar.Bar;
    btnSave = bar.Save;
    btnCopy = bar.Copy;
    btnPrint = bar.Print;
    ToolBar1->addSeparator();
    cmbChannel = new QComboBox(ToolBar1);
    cmbChannel->setObjectName(QStringLiteral("cmbChannel"));
    // Only the index reaches cmbChannelChange, so the order here has to match TChannel and the
    // rows of Shown.
    cmbChannel->addItems({QStringLiteral("Intensity"), QStringLiteral("RGB"), QStringLiteral("Red"),
                          QStringLiteral("Green"), QStringLiteral("Blue")});
    // Stays disabled until Fill is given a colour plot.
    cmbChannel->setEnabled(false);
    ToolBar1->addWidget(cmbChannel);
    ToolButton3 = AddChartButton(*ToolBar1, QStringLiteral("ToolButton3"),
                                 QStringLiteral("Options"), QStringLiteral("Chart Options"));
}

void TfrmLinePlot::CreateChart() {
    QChart* chart = NewGradientChart(QStringLiteral("Line Plot"));
    SetLargeChartTitle(*chart);

    Series1 = NewChartLine("Series1", Qt::black);
    Series2 = NewChartLine("Series2", Qt::red);
    Series3 = NewChartLine("Series3", Qt::green);
    Series4 = NewChartLine("Series4", Qt::blue);

    FAxisX = new QValueAxis(this);
    FAxisY = new QValueAxis(this);
    for (QValueAxis* axis : {FAxisX, FAxisY}) {
        axis->setGridLineVisible(false);
        axis->setMinorGridLineVisible(false);
        axis->setLabelFormat(QStringLiteral("%g"));
    }
    FAxisX->setTitleText(QStringLiteral("Pixel Number"));
    FAxisY->setTitleText(QStringLiteral("Pixel Value"));
    FAxisY->setLineVisible(false);
    chart->addAxis(FAxisX, Qt::AlignBottom);
    chart->addAxis(FAxisY, Qt::AlignLeft);
    // A series can only be attached to an axis once it belongs to the chart, hence addSeries
    // before attachAxis; the axes were added above for the same reason.
    for (QLineSeries* series : {Series1, Series2, Series3, Series4}) {
        chart->addSeries(series);
        series->attachAxis(FAxisX);
        series->attachAxis(FAxisY);
        series->setVisible(false);
    }
    // Agrees with the box, which starts at "Intensity".
    Series1->setVisible(true);

    Chart1 = NewChartView(chart, this);
}

QChart* TfrmLinePlot::Chart() const {
    return Chart1->chart();
}

void TfrmLinePlot::Fill(const TLinePlot& plot, const std::string& fileName) {
    FSamples = {Numbered(plot.Intensity), Numbered(plot.Red), Numbered(plot.Green),
                Numbered(plot.Blue)};
    QLineSeries* const all[] = {Series1, Series2, Series3, Series4};
    // These starting values keep the ranges from collapsing when there are no samples. They also
    // mean that the y axis always includes 0 to 1 and goes below 0 only for negative samples.
    double low = 0, high = 1, right = 1;
    for (int i = 0; i < 4; ++i) {
        const QList<QPointF>& samples = FSamples[std::size_t(i)];
        // The last sample holds its value for a whole step too.
        QList<QPointF> steps = StairLine(samples);
        // Samples 4, 6, 5 sit at x = 0, 1, 2; the added point (3, 5) gives the last one its full
        // width, and right becomes 3 to match.
        if (!samples.isEmpty()) steps << QPointF(double(samples.size()), samples.last().y());
        // Also done for an empty channel, so that a grey plot leaves no red, green or blue curve
        // from an earlier colour plot.
        all[i]->replace(steps);
        for (const QPointF& p : samples) {
            low = std::min(low, p.y());
            high = std::max(high, p.y());
        }
        right = std::max(right, double(samples.size()));
    }
    FAxisX->setRange(0, right);
    // Five percent of headroom: samples from 0 to 200 give a top of 210. Hidden channels count
    // too, so the scale fits whichever channel is chosen later.
    FAxisY->setRange(low, high + (high - low) * 0.05);

    cmbChannel->setEnabled(plot.Colour);
    // The box goes back to "Intensity" without calling cmbChannelChange. The signal would not come
    // anyway if the index was already 0, so ShowSeries is called directly.
    const QSignalBlocker quiet(cmbChannel);
    cmbChannel->setCurrentIndex(chIntensity);
    ShowSeries({true, false, false, false});
    const QString name =
        QString::fromStdString(std::filesystem::path(fileName).filename().string());
    // Chart titles are rich text.
    Chart()->setTitle((QStringLiteral("Line Plot - ") + name).toHtmlEscaped() +
                      QStringLiteral("<br>") +
                      QString::fromStdString(plot.EndPoints).toHtmlEscaped());
}

void TfrmLinePlot::cmbChannelChange() {
    // Series1 … Series4 shown by "Intensity", "RGB", "Red", "Green" and "Blue".
    static constexpr bool Shown[5][4] = {{true, false, false, false},
                                         {false, true, true, true},
                                         {false, true, false, false},
                                         {false, false, true, false},
                                         {false, false, false, true}};
    // The index is -1 when nothing is selected; the check keeps that from reading outside Shown.
    const int channel = cmbChannel->currentIndex();
    if (channel >= 0 && channel < 5) ShowSeries(Shown[channel]);
}

// The parameter type fixes the length at four, one flag for each series in the order of all.
void TfrmLinePlot::ShowSeries(const bool (&shown)[4]) {
    QLineSeries* const all[] = {Series1, Series2, Series3, Series4};
    for (int i = 0; i < 4; ++i)
        all[i]->setVisible(shown[i]);
}

} // namespace qv
