#pragma once
// The look the chart windows share: the white-to-silver background, thin plain lines and a view
// drawn without smoothing, so saved and printed charts show the steps exactly.
#include <QBrush>
#include <QColor>
#include <QString>

class QChart;
class QChartView;
class QLineSeries;
class QWidget;

namespace qv {

// White at the bottom, rising to silver at the top, whatever the chart's size.
QBrush ChartBackgroundGradient();
// A chart titled title on the gradient, square-cornered, without a legend.
QChart* NewGradientChart(const QString& title);
// The histogram's and line plot's title: black, Arial 16.
void SetLargeChartTitle(QChart& chart);
// A one-pixel line series named for the tests.
QLineSeries* NewChartLine(const char* name, const QColor& colour);
// The window's chart view, named "Chart1", drawn without antialiasing.
QChartView* NewChartView(QChart* chart, QWidget* parent);

} // namespace qv
