/*
 * Maps the share done of a nested range to a whole percentage of the run and reports each new one.
 * Count and Step reduce to Set and Stage. Stages keep their own range but share the last
 * percentage shown, so none is repeated.
 */
#include "Progress.h"

#include <algorithm>
#include <cmath>

namespace qv {

TProgress::TProgress() : FShared(std::make_shared<TShared>()) {}

TProgress::TProgress(TReport report, const std::atomic<bool>* cancel)
    : TProgress(std::move(report),
                cancel ? TCancelled([cancel] { return cancel->load(std::memory_order_relaxed); })
                       : TCancelled()) {}

TProgress::TProgress(TReport report, TCancelled cancelled) : FShared(std::make_shared<TShared>()) {
    FShared->Report = std::move(report);
    FShared->Cancelled = std::move(cancelled);
}

bool TProgress::Cancelled() const {
    return FShared->Cancelled && FShared->Cancelled();
}

void TProgress::Set(double done) const {
    const double share = FFrom + FSpan * std::clamp(done, 0.0, 1.0);
    const int percent = std::clamp(static_cast<int>(std::nearbyint(share * 100)), 0, 100);
    TShared& s = *FShared;
    // A stale value here is harmless: the loop rereads it under the lock.
    if (!s.Report || percent <= s.Shown.load(std::memory_order_relaxed)) return;
    // Under the lock, so that reports from several threads still arrive rising; a jump reports
    // the percentages it passes, so a watcher of every tenth sees each of them.
    std::lock_guard lock(s.Mutex);
    // With 12 shown and 15 reached, this reports 13, 14 and 15; the callback runs with the mutex
    // held.
    for (int p = s.Shown.load() + 1; p <= percent; ++p) {
        s.Shown.store(p);
        s.Report(p);
    }
}

void TProgress::Count(long long done, long long total) const {
    // An empty total counts as complete.
    Set(total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 1.0);
}

TProgress TProgress::Stage(double from, double to) const {
    TProgress stage = *this;
    // Ranges nest: within 0.2 to 0.6, Stage(0.5, 1) covers 0.4 to 0.6 of the run.
    stage.FFrom = FFrom + FSpan * from;
    stage.FSpan = FSpan * (to - from);
    return stage;
}

TProgress TProgress::Step(int i, int n) const {
    return Stage(static_cast<double>(i) / n, static_cast<double>(i + 1) / n);
}

} // namespace qv
