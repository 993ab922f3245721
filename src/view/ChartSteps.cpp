/*
 * Turns the points of a chart into the corner points of a stepped line, its flat lower edge and
 * its greatest height.
 */
#include "ChartSteps.h"

#include <algorithm>

namespace qv {

QList<QPointF> StairLine(const QList<QPointF>& points, double floor) {
    QList<QPointF> stairs;
    if (points.isEmpty()) return stairs;
    // Each point but the last adds two corners: (0, 3), (1, 5) becomes (0, 3), (1, 3), (1, 5).
    stairs.reserve(2 * points.size() - 1);
    for (qsizetype i = 0; i + 1 < points.size(); ++i) {
        const double height = std::max(points[i].y(), floor);
        stairs << QPointF(points[i].x(), height) << QPointF(points[i + 1].x(), height);
    }
    stairs << QPointF(points.last().x(), std::max(points.last().y(), floor));
    return stairs;
}

QList<QPointF> BaseLine(const QList<QPointF>& points, double height) {
    if (points.isEmpty()) return {};
    return {QPointF(points.first().x(), height), QPointF(points.last().x(), height)};
}

double HighestPoint(const QList<QPointF>& points) {
    // Starting from 0 means that heights all below 0 also give 0.
    double highest = 0;
    for (const QPointF& point : points)
        highest = std::max(highest, point.y());
    return highest;
}

} // namespace qv
