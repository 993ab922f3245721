#pragma once
// Which source samples each target column (or row) of a resize reads, and with which weights.
// Both axes of a resize are separable in what they read, so a table per target column and one per
// target row hold everything the per-pixel arithmetic needs; the pixel loops (Resize.cpp) only
// combine them.
//
// Conventions: target position p of an axis samples the source position f = p x (source size /
// target size), the quotient and the product in single precision, with no half-pixel offset.
// Source indices in a table are already substituted (a neighbour outside the source is replaced as
// each kernel says), so a loop reads them without further checks.
#include <vector>

namespace qv {

// In the order of the dialog's list.
enum class TResampleKernel { NearestNeighbor, Bilinear, Bicubic, Mitchell, Lagrange, BSpline };

// The B-spline's column and row weights are written differently (and round differently).
enum class TAxis { Columns, Rows };

// Count taps per target position: tap k of position p reads source index Index[k][p] with
// weight Weight[k][p].
template <class TWeight> struct TAxisTaps {
    int Count = 0;
    std::vector<int> Index[4];
    std::vector<TWeight> Weight[4];
};

// Nearest neighbour: one tap, round(f) limited to the source, no weight.
TAxisTaps<float> NearestTaps(int source, int target);
// Bilinear: trunc(f) and the next index (at most the last), weights 1 - d and d with d = f -
// trunc(f).
TAxisTaps<float> BilinearTaps(int source, int target);
// Bicubic, Mitchell and Lagrange: four taps trunc(f) - 1 … trunc(f) + 2, weight k(|f - j|).
TAxisTaps<float> CubicTaps(TResampleKernel kernel, int source, int target);
// B-spline: four taps, weights from the fractional part in double precision.
TAxisTaps<double> BSplineTaps(int source, int target, TAxis axis);

} // namespace qv
