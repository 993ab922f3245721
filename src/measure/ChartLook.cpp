/*
 * Makes the pieces a chart window is put together from. The chart and the line series come back
 * without a parent, so the caller owns them until the chart goes into a view and the series into a
 * chart.
 */
#include "ChartLook.h"

#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QLineSeries>
#include <QPen>

namespace qv {

QBrush ChartBackgroundGradient() {
    // ObjectBoundingMode counts coordinates as fractions of the painted shape with y growing
    // downwards, so (0, 1) is the bottom edge and (0, 0) the top.
    QLinearGradient gradient(0, 1, 0, 0);
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0, Qt::white);
    gradient.setColorAt(1, QColor(0xC0, 0xC0, 0xC0));
    return gradient;
}

QChart* NewGradientChart(const QString& title) {
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->setBackgroundBrush(ChartBackgroundGradient());
    chart->setBackgroundRoundness(0);
    chart->legend()->hide();
    return chart;
}

void SetLargeChartTitle(QChart& chart) {
    chart.setTitleFont(QFont(QStringLiteral("Arial"), 16));
    chart.setTitleBrush(Qt::black);
}

QLineSeries* NewChartLine(const char* name, const QColor& colour) {
    auto* series = new QLineSeries;
    series->setObjectName(QString::fromLatin1(name));
    series->setPen(QPen(colour, 1));
    return series;
}

QChartView* NewChartView(QChart* chart, QWidget* parent) {
    auto* view = new QChartView(chart, parent);
    view->setObjectName(QStringLiteral("Chart1"));
    view->setRenderHint(QPainter::Antialiasing, false);
    return view;
}

} // namespace qv
