/*
 * Runs table-based redrawing and rewriting of pixel rows on two worker threads. Requests pass to
 * the render loop through one mutex-guarded job slot, so a newer request replaces one not yet
 * taken up. The drawing loop polls an atomic flag between rows and starts over when it is raised.
 * The apply thread has no such loop: it goes through its rows once, reports percentages and posts
 * its end message.
 */
#include "BriConThreads.h"

#include "core/Progress.h"

#include "core/ParallelRows.h"

#include <algorithm>
#include <cmath>

namespace qv {

// The row pointers are borrowed: the image's pixel storage must stay in place while a thread holds
// them.
TPixelRows PixelRowsOf(const TFImage& image) {
    TPixelRows p;
    p.Facts = FactsOf(image);
    p.Rows.reserve(static_cast<std::size_t>(std::max(0, image.Height)));
    for (int y = 0; y < image.Height; ++y)
        p.Rows.push_back(image.Row(y));
    return p;
}

// ---- render thread ----

TUpdateThread::TUpdateThread(TPixelRows pixels, TScreenBitmap& screen, TDispatcher& dispatcher)
    : TDispatchedThread(dispatcher), FPixels(std::move(pixels)), FScreen(screen) {}

TUpdateThread::~TUpdateThread() {
    // Must precede Join, which would otherwise wait forever on a thread asleep in FWake.
    Terminate();
    Join();
}

void TUpdateThread::Request(std::shared_ptr<const TBriConSetup> setup, int first, int last) {
    {
        std::lock_guard lock(FMutex);
        FJob = {std::move(setup), first, last};
        FRestart.store(true);
        FPending = true;
        // Cleared under the lock, so after Request returns Idle() stays false until this job is
        // taken up and finished.
        FIdle.store(false);
        FRowsDrawn.store(0, std::memory_order_relaxed);
    }
    FWake.notify_all();
}

void TUpdateThread::Terminate() {
    {
        // Without the lock, the flag could change between the waiter's test and its sleep, and the
        // notification would be lost.
        std::lock_guard lock(FMutex);
        FTerminated.store(true);
    }
    FWake.notify_all();
}

void TUpdateThread::Execute() {
    for (;;) {
        TJob job;
        {
            std::unique_lock lock(FMutex);
            if (!FPending) {
                FIdle.store(true);
                lock.unlock();
                Dispatcher().Wake(); // a main thread may wait for this
                lock.lock();
            }
            // A request that arrived while the lock was released is not missed, because the
            // predicate tests FPending before sleeping.
            FWake.wait(lock, [this] { return FPending || FTerminated.load(); });
            if (FTerminated.load()) return;
            FPending = false;
            FRestart.store(false);
            job = FJob;
        }
        if (!Render(std::move(job))) return;
        FCompleted.fetch_add(1);
        Dispatcher().Call([this] {
            for (const auto& fn : AfterRender)
                fn();
        });
    }
}

// A raised restart flag also takes up the request that raised it, so it is not drawn twice.
bool TUpdateThread::TakeRestart(TJob& job) {
    if (!FRestart.load()) return false;
    std::lock_guard lock(FMutex);
    FRestart.store(false);
    FPending = false;
    job = FJob;
    return true;
}

// Draws the requested rows; false when told to end first.
bool TUpdateThread::Render(TJob job) {
    FRowsDrawn.store(0, std::memory_order_relaxed);
    const int h = std::min(FScreen.Height(), static_cast<int>(FPixels.Rows.size()));
    const bool fits = FScreen.Width() == FPixels.Facts.Width;
    int r = job.First;
    while (r <= job.Last) {
        // Rows outside the bitmap are skipped but still counted as drawn.
        if (job.Setup && fits && r >= 0 && r < h)
            BriConRenderRow(*job.Setup, FPixels.Rows[r], FScreen.Row(r));
        ++r;
        FRowsDrawn.fetch_add(1, std::memory_order_relaxed);
        // Also tested after the last row: with rows 0 to 99, a request during row 99 sets r from
        // 100 back to its First.
        if (TakeRestart(job)) {
            FRowsDrawn.store(0, std::memory_order_relaxed);
            r = job.First;
            FRestarts.fetch_add(1);
        }
        if (Terminated()) return false;
    }
    return true;
}

// ---- apply thread ----

TBriConThread::TBriConThread(TPixelRows pixels, std::shared_ptr<const TBriConSetup> setup,
                             TDispatcher& dispatcher, int messageBase, int threads)
    : TDispatchedThread(dispatcher), FPixels(std::move(pixels)), FSetup(std::move(setup)),
      FMessageBase(messageBase), FThreads(std::max(1, threads)) {}

TBriConThread::~TBriConThread() {
    // There is no early end here: destruction waits until the rows are finished.
    Join();
}

void TBriConThread::Show(const std::string& text) {
    if (OnProgress) Dispatcher().Call([this, text] { OnProgress(text); });
}

void TBriConThread::Execute() {
    const int h = static_cast<int>(FPixels.Rows.size());
    const TProgress progress(
        [this](int percent) {
            Progress.store(percent);
            if (percent % 10 == 0) Show(std::to_string(percent) + "%");
        },
        nullptr);
    // Rows are independent: they run on every thread with identical results. The percentage
    // after row r is round(r / height x 100).
    ChunkedRows(
        h, FPixels.Facts.Width, FThreads, [&](int y) { BriConApplyRow(*FSetup, FPixels.Rows[y]); },
        [&](int, int last) { progress.Count(last, h); }, [] { return true; });
    Show("");
    // Posted last, when no row is left to rewrite.
    Dispatcher().Post(FMessageBase + BriConApplyEnded, reinterpret_cast<std::uintptr_t>(this));
}

} // namespace qv
