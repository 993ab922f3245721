/*
 * Carries work from other threads to the main thread through one queue guarded by FMutex. Post and
 * Call append an item and then notify; RunPending takes items off the front and runs each with the
 * mutex released, so a handler may itself post or change the handler. WaitUntil repeats that until
 * its condition holds, sleeping while there is neither an item nor a new wake.
 */
#include "ThreadSync.h"

#include <utility>

namespace qv {

void TEvent::Set() {
    {
        std::lock_guard lock(FMutex);
        FSet = true;
    }
    FChanged.notify_all();
}

void TEvent::Reset() {
    std::lock_guard lock(FMutex);
    FSet = false;
}

bool TEvent::IsSet() const {
    std::lock_guard lock(FMutex);
    return FSet;
}

void TEvent::Wait() const {
    std::unique_lock lock(FMutex);
    // The condition is tested again after each wake, so a spurious wake or a quick Reset does not
    // let the waiter through.
    FChanged.wait(lock, [this] { return FSet; });
}

void TDispatcher::SetHandler(THandler handler) {
    std::lock_guard lock(FMutex);
    FHandler = std::move(handler);
}

void TDispatcher::Post(int message, std::uintptr_t thread) {
    {
        std::lock_guard lock(FMutex);
        FItems.push_back({message, thread, {}, nullptr});
    }
    FQueued.notify_all();
    NotifyMain();
}

void TDispatcher::Call(std::function<void()> fn) {
    // Lives on this stack and is written through the item's pointer; the wait below keeps it alive
    // until RunPending has set it.
    bool done = false;
    std::unique_lock lock(FMutex);
    FItems.push_back({0, 0, std::move(fn), &done});
    FQueued.notify_all();
    lock.unlock();
    NotifyMain();
    lock.lock();
    FCallDone.wait(lock, [&done] { return done; });
}

void TDispatcher::Wake() {
    {
        std::lock_guard lock(FMutex);
        ++FWakes;
    }
    FQueued.notify_all();
}

void TDispatcher::RunPending() {
    std::unique_lock lock(FMutex);
    while (!FItems.empty()) {
        TItem item = std::move(FItems.front());
        FItems.pop_front();
        // A copy, so that SetHandler may replace the handler while this one runs.
        THandler handler = FHandler;
        lock.unlock();
        if (item.Call)
            item.Call();
        else if (handler)
            handler(item.Message, item.Thread);
        // Done is set under the mutex, so the waiter in Call cannot miss the change between its
        // test and its sleep.
        lock.lock();
        if (item.Done) {
            *item.Done = true;
            FCallDone.notify_all();
        }
    }
}

void TDispatcher::WaitUntil(const std::function<bool()>& done) {
    for (;;) {
        RunPending();
        std::unique_lock lock(FMutex);
        // Taken before testing done(): a wake after the test is then never missed.
        const std::uint64_t wakes = FWakes;
        lock.unlock();
        if (done()) return;
        lock.lock();
        FQueued.wait(lock, [&] { return !FItems.empty() || FWakes != wakes; });
    }
}

TDispatchedThread::~TDispatchedThread() { Join(); }

void TDispatchedThread::Resume() {
    FThread = std::thread([this] {
        Execute();
        // Stored before the wake, so that the test the wake causes in WaitUntil already sees it.
        FFinished.store(true);
        FDispatcher.Wake();
    });
}

void TDispatchedThread::Join() {
    if (FThread.joinable()) FThread.join();
}

} // namespace qv
