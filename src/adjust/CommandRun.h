#pragma once
// Running a processing command over whole planes: the one entry point that the worker thread,
// the benchmarks, the tests and the batch program share. Nothing here needs a thread, a session
// or a window; rows run on the program's pool.
//
// Conventions: planes hold the image's pixels (TPlanes, by kind) and receive the result; a run that
// returns false (cancelled, or out of memory) leaves them partly computed, so its caller writes
// nothing back and the image stays as it was. Progress counts rows (TProgressRule) in one run of
// TProgress; cancel is checked between chunks of rows and inside whole-plane work.
#include "PlaneProcess.h"

#include <memory>

namespace qv {

// A process for a command's parameters, or null when the parameters change nothing.
template <class P>
using TMakeProcess = std::unique_ptr<TPlaneProcess> (*)(const P&, const TImageFacts&);

// The result of a made and prepared process over the planes.
bool RunProcess(const TPlaneProcess& process, const TImageFacts& facts, TPlanes planes,
                const TProgress& progress, TProgressRule rule = TProgressRule::RowsDone);

// Makes the process and runs its set-up over the planes, unless it can take the set-up of an
// earlier process over the same planes. Process is null when the parameters change nothing; Ok
// is false when the set-up was cancelled or had no memory.
struct TPreparedProcess {
    std::unique_ptr<TPlaneProcess> Process;
    bool Ok = true;
};
template <class P, TMakeProcess<P> Make>
TPreparedProcess PrepareProcess(const P& params, const TImageFacts& facts, TPlanes planes,
                                const TProgress& progress,
                                const TPlaneProcess* earlier = nullptr) {
    TPreparedProcess made{Make(params, facts)};
    made.Ok = !made.Process || (earlier && made.Process->TakeSetUp(*earlier)) ||
              made.Process->Prepare(planes, progress);
    return made;
}

// A whole command: set-up (silent, sharing the run's cancel), then the rows or the whole plane.
template <class P, TMakeProcess<P> Make>
bool RunCommand(const P& params, const TImageFacts& facts, TPlanes planes,
                const TProgress& progress, TProgressRule rule = TProgressRule::RowsDone) {
    const TPreparedProcess made =
        PrepareProcess<P, Make>(params, facts, planes, progress.Stage(0, 0));
    if (!made.Ok) return false;
    if (!made.Process) {
        progress.Set(1);
        return true;
    }
    return RunProcess(*made.Process, facts, planes, progress, rule);
}

} // namespace qv
