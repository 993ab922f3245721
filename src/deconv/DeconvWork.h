#pragma once
// Sample passes the deconvolution methods share. Planes are of one size; sums run in single
// precision in row order (their rounding depends on it), so they are not split among threads.
#include "core/DataContainer.h"
#include "core/ParallelRows.h"

#include <memory>

namespace qv {

std::size_t SampleCount(const TDataContainer& plane);
// A plane of the same size, null when the memory cannot be had.
std::unique_ptr<TDataContainer> PlaneLike(const TDataContainer& plane);
void CopySamples(const TDataContainer& from, TDataContainer& to);
float SumOfSamples(const TDataContainer& plane);
// The smallest sample (NaN samples passed over; +infinity for a plane of none).
float SmallestSample(const TDataContainer& plane);
// Every sample divided by the sum of all: a PSF whose blur keeps the flux, or an estimate of
// flux 1. For the planes it is used on (PSF models, which are 1 at their centre, and
// exponentials) the sum is positive.
void NormaliseToSumOne(TDataContainer& plane);

// body(from, to) over ranges of whole rows' samples on the program's threads: for passes whose
// samples are independent, so the result does not depend on the split.
template <class Body> void ForSamples(const TDataContainer& plane, Body&& body) {
    const int w = plane.Width();
    ParallelRows(plane.Height(), w, HardwareThreads(), [&](int first, int last) {
        body(static_cast<std::size_t>(first) * w, static_cast<std::size_t>(last) * w);
    });
}

} // namespace qv
