#include "CommandRun.h"

#include "core/ParallelRows.h"

#include <algorithm>

namespace qv {

namespace {

// Result rows from the source planes into the target planes (the same planes for InPlace), in
// about sixteen chunks of rows, each split in bands over the pool; progress after each chunk, in
// row order.
bool RunRows(const TPlaneProcess& process, const TImageFacts& f, TPlanes source, TPlanes target,
             const TProgress& progress, TProgressRule rule) {
    const std::unique_ptr<TPointResults> table =
        process.Shape() == TShape::InPlace ? TabulatePoint(process, f) : nullptr;
    const bool grey = f.IsGrey();
    const int samples = grey ? f.Width : 3 * f.Width;
    const int h = f.Height;
    const int chunk = std::max(1, std::min(h, std::max(64, h / 16)));
    for (int first = 0; first < h; first += chunk) {
        if (progress.Cancelled()) return false;
        const int last = std::min(h, first + chunk);
        ParallelRows(last - first, f.Width, HardwareThreads(), [&](int a, int b) {
            if (!table) {
                process.ValueRows(source, first + a, first + b, target);
                return;
            }
            for (int y = first + a; y < first + b; ++y)
                table->WorkerRow(grey ? source.Grey->Row(y) : source.Colour->Row(y),
                                 grey ? target.Grey->Row(y) : target.Colour->Row(y), samples);
        });
        progress.Count(rule == TProgressRule::RowsDone ? last : last - 1, h);
    }
    return true;
}

// A neighbourhood reads rows that are already results when computed in place: its results go to
// a second plane, which then takes the first one's place.
bool RunNeighbourhood(const TPlaneProcess& process, const TImageFacts& f, TPlanes planes,
                      const TProgress& progress, TProgressRule rule) {
    if (planes.Grey) {
        TDataContainer result(f.Width, f.Height);
        if (!result.Ok() || !RunRows(process, f, planes, {&result, nullptr}, progress, rule))
            return false;
        planes.Grey->Swap(result);
        return true;
    }
    TDataContainerRGB result(f.Width, f.Height);
    if (!result.Ok() || !RunRows(process, f, planes, {nullptr, &result}, progress, rule))
        return false;
    planes.Colour->Swap(result);
    return true;
}

} // namespace

bool RunProcess(const TPlaneProcess& process, const TImageFacts& facts, TPlanes planes,
                const TProgress& progress, TProgressRule rule) {
    switch (process.Shape()) {
    case TShape::WholePlane:
        return process.RunWhole(planes, progress);
    case TShape::Neighbourhood:
        return RunNeighbourhood(process, facts, planes, progress, rule);
    case TShape::InPlace:
        break;
    }
    return RunRows(process, facts, planes, planes, progress, rule);
}

} // namespace qv
