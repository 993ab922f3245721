#pragma once
// One computation of a combine dialog (a preview, the alignment, the combination) run off the
// main thread, so the dialog keeps answering: it posts its percentages and, last, its end to
// the dialog through the dispatcher, tagged with its own number, so that a message of a job the
// dialog has already dropped is recognised. Only posts: the main thread may wait for a job's end
// (Cancel, then Join) without serving it.
#include "core/Progress.h"
#include "core/ThreadSync.h"

#include <atomic>
#include <cstdint>
#include <functional>

namespace qv {

// Messages a job posts (the dispatcher's thread tag is the job's Id).
enum TCombineJobMessage : int {
    cjPercent = 0, // + the percentage, 0 … 100
    cjEnded = 1000,
};

class TCombineJob final : public TDispatchedThread {
public:
    using TBody = std::function<bool(const TProgress&)>;
    TCombineJob(TDispatcher& dispatcher, std::uintptr_t id, TBody body);
    // Stops the body at its next check and waits for it.
    ~TCombineJob() override;

    std::uintptr_t Id() const { return FId; }
    void Cancel() { FCancel.store(true); }
    bool Cancelled() const { return FCancel.load(); }
    // The body's result; read once the job has ended (Finished, or after Join).
    bool Result() const { return FResult; }

protected:
    void Execute() override;

private:
    std::uintptr_t FId;
    TBody FBody;
    std::atomic<bool> FCancel{false};
    bool FResult = false;
};

} // namespace qv
