/*
 * Runs a process over an image's grey or colour plane, writing result rows through the pointer
 * that ReplacePlane supplies and returning its verdict. Rows come from a table of results where
 * one can be built, otherwise from the process's own routines.
 */
#include "PlaneRun.h"

#include "core/ReplacePlane.h"

namespace qv {

namespace {

// Rows per poll of cancel: a few hundred thousand samples.
constexpr int StripRows = 32;

} // namespace

bool RunIntoNewPlanes(const TPlaneProcess& process, const TImageFacts& facts, TPlanes planes,
                      const TProgress& progress) {
    // Null for float grey and for processes that are not point operations; the rows are then
    // computed directly.
    const std::unique_ptr<TPointResults> table = TabulatePoint(process, facts);
    const int w = facts.Width;
    if (planes.Grey) {
        const TDataContainer& in = *planes.Grey;
        return ReplacePlane(*planes.Grey, StripRows, w, progress, [&] {
            return [&](int first, int last, float* out) {
                for (int y = first; y < last; ++y, out += w) {
                    if (table) {
                        table->WorkerRow(in.Row(y), out, w);
                        // Skips GreyFinish because TabulatePoint already applied it to the kept
                        // values; a second pass could change them.
                        continue;
                    }
                    process.GreyRow(in, y, out);
                    process.GreyFinish(out, w);
                }
            };
        });
    }
    const TDataContainerRGB& in = *planes.Colour;
    return ReplacePlane(*planes.Colour, StripRows, 3LL * w, progress, [&] {
        return [&](int first, int last, float* out) {
            for (int y = first; y < last; ++y, out += 3 * w) {
                if (table)
                    table->WorkerRow(in.Row(y), out, 3 * w);
                else
                    process.ColourRow(in, y, out);
            }
        };
    });
}

} // namespace qv
