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

// The memory of an image's working planes (a grey plane's spectrum is not counted: its pages are
// only had when a transform writes them).
std::size_t PlaneBytes(const TImageFacts& facts);
// The memory of an image of that kind and size with its screen bitmap (a command that gives the
// image another size makes both anew).
std::size_t ImageBytes(TImageKind kind, int width, int height);

// What a run of the process over an image of these facts takes beyond the image itself: its
// planes, a second set for a neighbourhood's results, the lookup table of a point operation and
// the process's own memory. A null process (nothing to change) still fills its planes.
std::size_t ProcessNeed(const TPlaneProcess* process, const TImageFacts& facts);

template <class P, TMakeProcess<P> Make>
std::size_t CommandNeed(const P& params, const TImageFacts& facts) {
    return ProcessNeed(Make(params, facts).get(), facts);
}

// The result of a made and prepared process over the planes.
bool RunProcess(const TPlaneProcess& process, const TImageFacts& facts, TPlanes planes,
                const TProgress& progress, TProgressRule rule = TProgressRule::RowsDone);

// Makes the process and runs its set-up over the planes, or takes the set-up of an earlier
// process of the command over the same pixels when that serves. Made is false when the parameters
// change nothing; Ok is false when the set-up was cancelled or had no memory.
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
