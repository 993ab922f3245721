#pragma once
// Work that may crash inside a library we cannot mend (a decompressor that reads past its input
// on damaged data), tried first in a child process: the program learns whether it survives
// without risking itself.
#include <functional>

namespace qv {

enum class TChildOutcome {
    Finished, // the work returned true
    Failed,   // the work returned false
    Died,     // a signal, an abort, a sanitizer's report: anything but a return
    TimedOut, // still running after the time allowed; killed
};

// Runs the work in a forked child and waits for it at most "seconds". The child shares nothing
// back but how it ended. Call it only while no other thread of the program can hold a lock the
// work needs.
TChildOutcome RunInChild(const std::function<bool()>& work, int seconds);

} // namespace qv
