#pragma once
// The row loop of the geometry commands: the rows of a new plane on the program's pool, each
// range of rows with work state of its own, every row polling the cancel and counting towards
// the progress.
#include "core/ParallelRows.h"
#include "core/Progress.h"

#include <atomic>

namespace qv {

// Calls row(state, y) for every y in [0, rows), state made by makeState() once per range of
// rows. True when every row was computed, false when the run was cancelled.
template <class MakeState, class Row>
bool ComputeRows(int rows, long long samplesPerRow, int threads, const TProgress& progress,
                 MakeState&& makeState, Row&& row) {
    std::atomic<int> done{0};
    ParallelRows(rows, samplesPerRow, threads, [&](int first, int last) {
        auto state = makeState();
        for (int y = first; y < last && !progress.Cancelled(); ++y) {
            row(state, y);
            progress.Count(done.fetch_add(1) + 1, rows);
        }
    });
    return done.load() == rows;
}

} // namespace qv
