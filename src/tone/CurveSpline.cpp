/*
 * Solves a natural cubic spline once, in the constructor, and then evaluates it for one input at a
 * time from the nodes and their second derivatives. The table builder scales curve points to the
 * image's range, makes one spline of them and fills the table from it.
 */
#include "CurveSpline.h"

#include "core/ParallelRows.h"

#include <cmath>

namespace qv {

TCurveSpline::TCurveSpline(std::span<const TSplineNode> nodes)
    : FNodes(nodes.begin(), nodes.end()), FY2(nodes.size(), 0.0) {
    const std::size_t n = FNodes.size();
    if (n < 3) return;
    std::vector<double> u(n, 0.0);
    // Forward elimination: FY2 holds the elimination factors for now, and the backward loop below
    // turns them into second derivatives. For (0, 0), (100, 150), (200, 200): sig 0.5, p 2, d -1,
    // so the middle one becomes -0.015.
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const TSplineNode& a = FNodes[i - 1];
        const TSplineNode& b = FNodes[i];
        const TSplineNode& c = FNodes[i + 1];
        double outer = c.X - a.X;
        if (outer == 0) outer = 1;
        const double sig = (b.X - a.X) / outer;
        const double p = sig * FY2[i - 1] + 2;
        FY2[i] = (sig - 1) / p;
        const double widen = c.X == b.X || b.X == a.X ? 1 : 0;
        const double d = (c.Y - b.Y) / (c.X - b.X + widen) - (b.Y - a.Y) / (b.X - a.X + widen);
        u[i] = (6 * d / outer - sig * u[i - 1]) / p;
    }
    FY2[n - 1] = 0;
    for (std::size_t k = n - 1; k-- > 0;)
        FY2[k] = FY2[k] * FY2[k + 1] + u[k];
}

double TCurveSpline::operator()(double t) const {
    std::size_t lo = 0, hi = FNodes.size() - 1;
    // Equal x go right, so within the nodes' range an empty span is met only at the last x.
    while (hi - lo > 1) {
        const std::size_t k = (lo + hi) / 2;
        if (t < FNodes[k].X)
            hi = k;
        else
            lo = k;
    }
    const double h = FNodes[hi].X - FNodes[lo].X;
    if (h == 0) return FNodes[hi].Y;
    const double a = (FNodes[hi].X - t) / h;
    const double b = (t - FNodes[lo].X) / h;
    return a * FNodes[lo].Y + b * FNodes[hi].Y +
           ((a * a * a - a) * FY2[lo] + (b * b * b - b) * FY2[hi]) * (h * h) / 6;
}

void BuildTransferTable(std::span<const TCurvePoint> curve, float range, TPointTable& table) {
    const long double scale = static_cast<long double>(range) / 255;
    std::vector<TSplineNode> nodes;
    nodes.reserve(curve.size());
    // Rounding can merge inputs: at range 100, inputs 2 and 3 both land on 1.
    for (const TCurvePoint& p : curve)
        nodes.push_back({static_cast<double>(std::nearbyint(p.Input * scale)),
                         static_cast<double>(std::nearbyint(p.Output * scale))});
    const TCurveSpline spline(nodes);
    const int last = static_cast<int>(std::nearbyint(range));
    // Every entry stands alone: both cores evaluate the spline.
    ParallelRows(65536, 1, HardwareThreads(), [&](int first, int end) {
        // The spline may overshoot its nodes; entries are not limited here, so readers must do it.
        for (int i = first; i < end; ++i)
            table[i] = i <= last ? static_cast<float>(spline(i)) : 0.0f;
    });
}

} // namespace qv
