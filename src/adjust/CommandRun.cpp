#include "CommandRun.h"

#include "core/ParallelRows.h"

namespace qv {

namespace {

// Result rows from the source planes into the target planes (the same planes for InPlace), in
// about sixteen chunks of rows on the pool; progress after each chunk, in row order.
bool RunRows(const TPlaneProcess& process, const TImageFacts& f, TPlanes source, TPlanes target,
             const TProgress& progress, TProgressRule rule) {
    const std::unique_ptr<TPointResults> table =
        process.Shape() == TShape::InPlace ? TabulatePoint(process, f) : nullptr;
    const bool grey = f.IsGrey();
    const int samples = grey ? f.Width : 3 * f.Width;
    int done = 0;
    ChunkedRows(
        f.Height, f.Width, HardwareThreads(),
        [&](int y) {
            float* out = grey ? target.Grey->Row(y) : target.Colour->Row(y);
            if (table) {
                table->WorkerRow(grey ? source.Grey->Row(y) : source.Colour->Row(y), out, samples);
            } else if (grey) {
                process.GreyRow(*source.Grey, y, out);
                process.GreyFinish(out, f.Width);
            } else {
                process.ColourRow(*source.Colour, y, out);
            }
        },
        [&](int, int last) {
            done = last + 1;
            progress.Count(rule == TProgressRule::RowsDone ? last + 1 : last, f.Height);
        },
        [&] { return !progress.Cancelled(); });
    return done == f.Height;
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
