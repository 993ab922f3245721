#pragma once
// The natural cubic spline of the Curves command: through nodes sorted by x, with zero second
// derivatives at both ends. The same recurrence draws the editor (canvas coordinates) and makes
// the transfer tables (input and output levels).
//
// Nodes may share an x. The slope terms then widen their denominators by 1, and where three
// neighbours share one x the span between the outer two is widened by 1 as well, so no node
// pattern divides by zero. At the last x, when the node before shares it, the value is the last
// node's own output (the span there is empty).
#include "adjust/PlaneProcess.h"

#include <span>
#include <vector>

namespace qv {

struct TSplineNode {
    double X = 0;
    double Y = 0;
};

class TCurveSpline {
public:
    // nodes sorted by x (ascending); at least two.
    explicit TCurveSpline(std::span<const TSplineNode> nodes);

    double operator()(double t) const;
    const std::vector<double>& SecondDerivatives() const { return FY2; }

private:
    std::vector<TSplineNode> FNodes;
    std::vector<double> FY2;
};

// One point of a curve in levels: input and output, each 0 … 255.
struct TCurvePoint {
    int Input = 0;
    int Output = 0;
    bool operator==(const TCurvePoint&) const = default;
};

// The transfer table of a curve (points sorted by input) for the range R: each point scaled by
// R / 255 and rounded, then entries 0 … round(R) are the spline's values; the rest are 0.
void BuildTransferTable(std::span<const TCurvePoint> curve, float range, TPointTable& table);

} // namespace qv
