/*
 * Plots a list of magnitudes against their position in the list, in a tool window. Two series hold
 * the same points, Series1 as a line with small markers and Series2 as separate squares, and only
 * Series1 starts out visible. SetMagnitudes refills both and fits the axes, so changing which one
 * is visible needs no new data.
 */
#include "PhotometryChartForm.h"

#include "ChartFile.h"
#include "ChartLook.h"
#include "ChartOptForm.h"
#include "PhotometryForm.h"
#include "view/HelpViewer.h"
#include "view/SystemFont.h"

#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QScatterSeries>
#include <QToolBar>
#include <QToolButton>
#include <QValueAxis>
#include <algorithm>

namespace qv {
TfrmPhotometryChart::TfrmPhotometryChart(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmPhotometryChart"));
    setWindowTitle(QStringLiteral("Photometry Chart"));
    ApplySystemFont(this);
    InstallHelpContext(this, PhotometryHelpContext);
    resize(640, 400);

    const TChartToolBar bar = MakeChartToolBar(this);
    ToolBar1 = bar.Bar;
    btnSave = bar.Save;
    btnCopy = bar.Copy;
    btnPrint = bar.Print;
    const QString options = QStringLiteral("Chart Options");
    btnOptions = AddChartButton(*ToolBar1, QStringLiteral("btnOptions"), options, options);
    // Sets Chart1, which the file helper and the layout step below dereference.
    CreateChart();
    frmChartOpt = new TfrmChartOpt(this);
    FChartFile = std::make_unique<TChartFile>(*Chart1, this);

    LayOutChartWindow(*this, {ToolBar1, btnSave, btnCopy, btnPrint}, *Chart1, *FChartFile);
    connect(btnOptions, &QToolButton::clicked, this, [this] { frmChartOpt->Edit(*Chart()); });
}

// Out of line: the header only declares TChartFile.
TfrmPhotometryChart::~TfrmPhotometryChart() = default;

void TfrmPhotometryChart::CreateChart() {
    QChart* chart = NewGradientChart(QStringLiteral("Photometry"));
    chart->setPlotAreaBackgroundBrush(Qt::white);
    chart->setPlotAreaBackgroundVisible(true);

    Series1 = NewChartLine("Series1", Qt::blue);
    Series1->setPointsVisible(true);
    Series1->setMarkerSize(2);
    Series2 = new QScatterSeries;
    Series2->setObjectName(QStringLiteral("Series2"));
    Series2->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    Series2->setMarkerSize(2);
    Series2->setColor(Qt::blue);
    Series2->setBorderColor(Qt::blue);

    FAxisX = new QValueAxis(this);
    FAxisX->setTitleText(QStringLiteral("Observation Number"));
    FAxisX->setGridLineVisible(false);
    FAxisX->setLabelFormat(QStringLiteral("%g"));
    FAxisY = new QValueAxis(this);
    FAxisY->setTitleText(QStringLiteral("Magnitude"));
    FAxisY->setGridLineVisible(false);
    FAxisY->setLineVisible(false);
    FAxisY->setLabelFormat(QStringLiteral("%.3f"));
    chart->addAxis(FAxisX, Qt::AlignBottom);
    chart->addAxis(FAxisY, Qt::AlignLeft);
    chart->addSeries(Series1);
    chart->addSeries(Series2);
    // The casts give both elements the common base type, without which the braced list has no
    // single type to loop over. Both series are in the chart by now, as attachAxis requires.
    for (QXYSeries* series : {static_cast<QXYSeries*>(Series1), static_cast<QXYSeries*>(Series2)}) {
        series->attachAxis(FAxisX);
        series->attachAxis(FAxisY);
    }
    Series2->setVisible(false);

    Chart1 = NewChartView(chart, this);
}

QChart* TfrmPhotometryChart::Chart() const {
    return Chart1->chart();
}

void TfrmPhotometryChart::SetMagnitudes(const QList<double>& magnitudes) {
    QList<QPointF> points;
    for (int i = 0; i < magnitudes.size(); ++i)
        points << QPointF(i, magnitudes[i]);
    Series1->replace(points);
    Series2->replace(points);
    // The series have been emptied by now and the axes keep their last ranges. Going on would
    // dereference the end iterators that minmax_element returns for an empty list.
    if (magnitudes.isEmpty()) return;
    const auto [low, high] = std::minmax_element(magnitudes.begin(), magnitudes.end());
    // A tenth of the spread, but at least 0.1: magnitudes from 10 to 12 get 0.2 and an axis from
    // 9.8 to 12.2, while equal magnitudes still get an axis 0.2 high.
    const double margin = std::max(0.1, (*high - *low) * 0.1);
    // Numbering starts at 0, so five points span 0 to 4. A single point would give a range of no
    // width, hence the minimum of 1.
    FAxisX->setRange(0, std::max(1.0, double(magnitudes.size() - 1)));
    FAxisY->setRange(*low - margin, *high + margin);
}

} // namespace qv
