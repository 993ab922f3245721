#pragma once
// A command that runs once from start to end (a resize, a rotation), computed on a thread of its
// own while the main thread waits serving its window: the caller blocks in the dispatcher, which
// keeps handling events and runs the progress calls; the computation gets a progress object
// whose percentages reach the main thread through it.
#include "Progress.h"
#include "ThreadSync.h"

#include <functional>

namespace qv {

// Runs body off the main thread and returns its result once it has ended; onPercent runs on the
// main thread with each whole percentage reached. cancel may be null.
bool RunOffMainThread(TDispatcher& dispatcher, const std::function<bool(const TProgress&)>& body,
                      const std::function<void(int percent)>& onPercent,
                      const std::atomic<bool>* cancel = nullptr);

} // namespace qv
