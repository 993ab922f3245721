#pragma once
// Progress and cancel of one run of a command, as one object. Long loops poll Cancelled() (per
// row, or per step of a whole-plane computation) and report the share of their range that is
// done. A command made of stages hands each stage a sub-range, so the run reports one rising
// percentage. Copies share the run; any thread may report.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace qv {

class TProgress {
public:
    // Called with every whole percentage up to the one the run has reached (the share done,
    // rounded), rising, once each.
    using TReport = std::function<void(int percent)>;
    // True once the run is to stop.
    using TCancelled = std::function<bool()>;

    // A run nobody watches and nobody cancels.
    TProgress();
    // cancel may be null; it must outlive the run.
    TProgress(TReport report, const std::atomic<bool>* cancel);
    TProgress(TReport report, TCancelled cancelled);

    bool Cancelled() const;
    // done: the share of this range that is complete, 0 … 1.
    void Set(double done) const;
    // done of total parts (rows, iterations) of this range.
    void Count(long long done, long long total) const;
    // The range [from, to] (shares of this range) for a stage that reports its own 0 … 1.
    TProgress Stage(double from, double to) const;
    // Stage i of n equal stages.
    TProgress Step(int i, int n) const;

private:
    struct TShared {
        TReport Report;
        TCancelled Cancelled;
        std::mutex Mutex;
        std::atomic<int> Shown{-1};
    };
    std::shared_ptr<TShared> FShared;
    double FFrom = 0;
    double FSpan = 1;
};

} // namespace qv
