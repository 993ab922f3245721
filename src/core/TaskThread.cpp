/*
 * Runs one function on a new thread while the calling thread serves the dispatcher's queue until
 * that function has ended, then hands back its result.
 */
#include "TaskThread.h"

namespace qv {

namespace {

class TTaskThread final : public TDispatchedThread {
public:
    TTaskThread(TDispatcher& dispatcher, const std::function<bool(const TProgress&)>& body,
                const std::function<void(int)>& onPercent, const std::atomic<bool>* cancel)
        : TDispatchedThread(dispatcher), FBody(body), FOnPercent(onPercent), FCancel(cancel) {}
    // Joins here, while FResult and the two references that Execute uses still exist; the base
    // destructor would join too late.
    ~TTaskThread() override { Join(); }
    bool Result() const { return FResult; }

protected:
    void Execute() override {
        const TProgress progress(
            [this](int percent) {
                // Call blocks this thread until the main thread has run the callback, so
                // percentages arrive one at a time and in order.
                if (FOnPercent) Dispatcher().Call([this, percent] { FOnPercent(percent); });
            },
            FCancel);
        FResult = FBody(progress);
    }

private:
    const std::function<bool(const TProgress&)>& FBody;
    const std::function<void(int)>& FOnPercent;
    const std::atomic<bool>* FCancel;
    bool FResult = false; // read after Join
};

} // namespace

bool RunOffMainThread(TDispatcher& dispatcher, const std::function<bool(const TProgress&)>& body,
                      const std::function<void(int percent)>& onPercent,
                      const std::atomic<bool>* cancel) {
    TTaskThread thread(dispatcher, body, onPercent, cancel);
    thread.Resume();
    dispatcher.WaitUntil([&] { return thread.Finished(); });
    // Finished() turns true inside the thread function, so the join waits for its real end and
    // orders the read of FResult after the write.
    thread.Join();
    return thread.Result();
}

} // namespace qv
