#pragma once
// What the processing threads and the main thread share: a manual-reset event, and the
// dispatcher through which a thread posts numbered messages to its dialog and runs calls on the
// main thread. Messages and calls are served in the order they were made, so a message posted
// before a call is handled before the call runs.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace qv {

// Stays set until reset; every waiter wakes while it is set.
class TEvent {
public:
    void Set();
    void Reset();
    bool IsSet() const;
    void Wait() const;

private:
    mutable std::mutex FMutex;
    mutable std::condition_variable FChanged;
    bool FSet = false;
};

class TDispatcher {
public:
    using THandler = std::function<void(int message, std::uintptr_t thread)>;
    virtual ~TDispatcher() = default;

    // The dialog's handler of posted messages; runs on the main thread.
    void SetHandler(THandler handler);

    // Thread side. Post returns at once; Call returns once the main thread has run fn.
    void Post(int message, std::uintptr_t thread);
    void Call(std::function<void()> fn);
    // Wakes a main thread waiting in WaitUntil so that it tests its condition again.
    void Wake();

    // Main side: serves everything queued so far, in order.
    void RunPending();
    // Serves messages and calls until done() holds; done() is tested after each wake.
    void WaitUntil(const std::function<bool()>& done);

protected:
    // Asks the main thread's loop to call RunPending soon (the ui posts an event).
    virtual void NotifyMain() {}

private:
    struct TItem {
        int Message = 0;
        std::uintptr_t Thread = 0;
        std::function<void()> Call; // empty for a message
        bool* Done = nullptr;
    };
    std::mutex FMutex;
    std::condition_variable FQueued;
    std::condition_variable FCallDone;
    std::deque<TItem> FItems;
    THandler FHandler;
    std::uint64_t FWakes = 0;
};

// A thread function run once, started on request; Finished() turns true, and the dispatcher is
// woken, when it returns. A derived class joins in its own destructor, before its members go.
class TDispatchedThread {
public:
    explicit TDispatchedThread(TDispatcher& dispatcher) : FDispatcher(dispatcher) {}
    virtual ~TDispatchedThread();
    TDispatchedThread(const TDispatchedThread&) = delete;
    TDispatchedThread& operator=(const TDispatchedThread&) = delete;

    // Starts the thread function (threads are created suspended).
    void Resume();
    bool Finished() const { return FFinished.load(); }
    // Waits for the thread function to have returned (after Finished(), this is immediate).
    void Join();

protected:
    virtual void Execute() = 0;
    TDispatcher& Dispatcher() const { return FDispatcher; }

private:
    TDispatcher& FDispatcher;
    std::thread FThread;
    std::atomic<bool> FFinished{false};
};

} // namespace qv
