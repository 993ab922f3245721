#pragma once
// The row loop of the geometry commands: the rows of a new plane on the program's pool, each
// range of rows with work state of its own, every row polling the cancel and counting towards
// the progress.
#include "core/DataContainer.h"
#include "core/ParallelRows.h"
#include "core/Progress.h"

#include <atomic>
#include <type_traits>

namespace qv {

// Samples per pixel of a plane: a colour plane's pixels hold three interleaved channels.
template <class TPlane> constexpr int ChannelsOf = std::is_same_v<TPlane, TDataContainer> ? 1 : 3;

// Where a band of a new plane's rows goes: row y, First <= y < Last, at Data + (y - First) x
// RowFloats. A whole plane is one band from row 0.
struct TRowBand {
    float* Data = nullptr;
    std::size_t RowFloats = 0;
    int First = 0;
    int Last = 0;
    float* Row(int y) const { return Data + static_cast<std::size_t>(y - First) * RowFloats; }
};

// Calls row(state, y) for every y of the band, state made by makeState() once per range of
// rows. True when every row was computed, false when the run was cancelled.
template <class MakeState, class Row>
bool ComputeRows(const TRowBand& band, long long samplesPerRow, int threads,
                 const TProgress& progress, MakeState&& makeState, Row&& row) {
    const int rows = band.Last - band.First;
    std::atomic<int> done{0};
    ParallelRows(rows, samplesPerRow, threads, [&](int first, int last) {
        auto state = makeState();
        for (int y = band.First + first; y < band.First + last && !progress.Cancelled(); ++y) {
            row(state, y);
            progress.Count(done.fetch_add(1) + 1, rows);
        }
    });
    return done.load() == rows;
}

} // namespace qv
