#pragma once
// The whole-image run of a command that computes a new plane from the old one: rows on the
// program's threads, strip by strip, into a new plane of the same size, which then takes the
// old one's place (move assignment: no copy; the grey plane's spectrum comes back zero). On
// cancel or when memory cannot be had the old plane stays as it was.
#include "DataContainer.h"
#include "ParallelRows.h"
#include "Progress.h"

#include <algorithm>
#include <atomic>
#include <new>

namespace qv {

// makeRows() gives each thread its own rows object r; r(first, last, out) computes rows
// first … last - 1 from the plane into out, which points at row first of the new plane.
// Progress counts rows; Cancelled() is polled before every strip of stripRows rows.
template <class TPlane, class TMakeRows>
bool ReplacePlane(TPlane& plane, int stripRows, long long costPerRow, const TProgress& progress,
                  TMakeRows&& makeRows) {
    try {
        TPlane result(plane.Width(), plane.Height());
        if (!result.Ok()) return false;
        const int height = plane.Height();
        std::atomic<int> rowsDone{0};
        std::atomic<bool> stopped{false};
        ParallelRows(height, costPerRow, HardwareThreads(), [&](int first, int last) {
            auto rows = makeRows();
            for (int a = first; a < last && !stopped; a += stripRows) {
                if (progress.Cancelled()) {
                    stopped = true;
                    break;
                }
                const int b = std::min(last, a + stripRows);
                rows(a, b, result.Row(a));
                progress.Count(rowsDone += b - a, height);
            }
        });
        if (stopped) return false;
        plane = std::move(result);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace qv
