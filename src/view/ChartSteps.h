#pragma once
// Stepped series for Qt Charts, whose line and area series only join points straight: the points
// of a stair line are built here once for every chart that shows bins or samples as steps.
#include <QList>
#include <QPointF>
#include <limits>

namespace qv {

// The lowest height of a step on a logarithmic axis, which cannot show 0: empty bins lie there,
// and an area series keeps its lower edge there.
inline constexpr double LogChartFloor = 0.5;
inline constexpr double NoFloor = -std::numeric_limits<double>::infinity();

// Each point's height holds from its x to the next point's x, then the line rises or falls there;
// the last point ends the line. Heights below floor are drawn at floor.
QList<QPointF> StairLine(const QList<QPointF>& points, double floor = NoFloor);

// The flat line under an area series from the first to the last point's x, at height.
QList<QPointF> BaseLine(const QList<QPointF>& points, double height);

// The largest height of the points; 0 when there are none.
double HighestPoint(const QList<QPointF>& points);

} // namespace qv
