#include "CombineJob.h"

namespace qv {

TCombineJob::TCombineJob(TDispatcher& dispatcher, std::uintptr_t id, TBody body)
    : TDispatchedThread(dispatcher), FId(id), FBody(std::move(body)) {}

TCombineJob::~TCombineJob() {
    Cancel();
    Join();
}

void TCombineJob::Execute() {
    const TProgress progress([this](int percent) { Dispatcher().Post(cjPercent + percent, FId); },
                             &FCancel);
    // A fault ends the job like a failure; the dialog stays as it was.
    try {
        FResult = FBody(progress);
    } catch (...) {
        FResult = false;
    }
    Dispatcher().Post(cjEnded, FId);
}

} // namespace qv
