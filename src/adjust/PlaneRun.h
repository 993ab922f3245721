#pragma once
// The public whole-image run of a command whose rows could be computed in place (a point or
// colour operation): the results go into new planes that then take the old ones' place, so a
// run that is cancelled, or cannot have the memory, returns false with the planes unchanged.
// Point operations on the integer kinds look their results up in the table of all 65536 levels
// (TabulatePoint), exactly as the worker does. Progress counts rows done.
#include "CommandRun.h"

namespace qv {

bool RunIntoNewPlanes(const TPlaneProcess& process, const TImageFacts& facts, TPlanes planes,
                      const TProgress& progress);

template <class P, TMakeProcess<P> Make>
bool RunIntoNewPlanes(const P& params, const TImageFacts& facts, TPlanes planes,
                      const TProgress& progress) {
    const TPreparedProcess made =
        PrepareProcess<P, Make>(params, facts, planes, progress.Stage(0, 0));
    if (!made.Ok) return false;
    if (!made.Process) {
        progress.Set(1);
        return true;
    }
    return RunIntoNewPlanes(*made.Process, facts, planes, progress);
}

} // namespace qv
