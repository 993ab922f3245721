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

std::size_t PlaneBytes(const TImageFacts& facts) {
    return static_cast<std::size_t>(facts.Width) * facts.Height * (facts.IsGrey() ? 1 : 3) *
           sizeof(float);
}

std::size_t ImageBytes(TImageKind kind, int width, int height) {
    const int sampleBits = kind == TImageKind::Grey16   ? 16
                           : kind == TImageKind::Grey32 ? 32
                           : kind == TImageKind::RGB48  ? 48
                                                        : 24;
    const std::size_t pitch = (static_cast<std::size_t>(width) * sampleBits + 31) / 32 * 4;
    return (pitch + static_cast<std::size_t>(TScreenBitmap::StrideFor(width))) * height;
}

std::size_t ProcessNeed(const TPlaneProcess* process, const TImageFacts& facts) {
    const std::size_t planes = PlaneBytes(facts);
    if (!process) return planes;
    std::size_t need = planes + process->OwnBytes();
    if (process->Shape() == TShape::Neighbourhood) need += planes;
    if (process->IsPointOperation() && facts.Kind != TImageKind::Grey32) {
        // The table of every level, the ramp it is made from and the display bytes.
        const std::size_t levels = std::size_t{65536} * (facts.IsGrey() ? 1 : 3);
        need += levels * (3 * sizeof(float) + 1) + 3 * 65536;
    }
    return need;
}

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
