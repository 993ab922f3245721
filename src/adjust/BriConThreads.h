#pragma once
// The two threads of the brightness and contrast dialog. Both work on the image's own pixel rows
// (collected on the main thread, so neither touches the image object): the render thread redraws
// the screen bitmap from the unchanged pixels through the current tables while the dialog is
// open; the apply thread rewrites the pixels in place once, on OK. Calls to the main thread go
// through the dialog's TDispatcher.
#include "BriConTables.h"
#include "core/ScreenBitmap.h"
#include "core/ThreadSync.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qv {

// The rows of the image's pixels, top first, as stored.
struct TPixelRows {
    TImageFacts Facts;
    std::vector<std::uint8_t*> Rows;
};
TPixelRows PixelRowsOf(const TFImage& image);

class TUpdateThread final : public TDispatchedThread {
public:
    TUpdateThread(TPixelRows pixels, TScreenBitmap& screen, TDispatcher& dispatcher);
    ~TUpdateThread() override;

    // Run on the main thread, in order, once after each completed rendering. Set before Resume.
    std::vector<std::function<void()>> AfterRender;

    // Replaces the setup and the rows to draw (first … last) and restarts drawing at the first
    // row: at once when waiting, after the current row when drawing.
    void Request(std::shared_ptr<const TBriConSetup> setup, int first, int last);
    // Tells the thread to end after its current row (or at once when waiting).
    void Terminate();
    bool Terminated() const { return FTerminated.load(); }

    // Waiting for a request, every earlier one drawn and its after-render calls done.
    bool Idle() const { return FIdle.load(); }
    // Rows drawn since the last request or restart.
    int RowsDrawn() const { return FRowsDrawn.load(std::memory_order_relaxed); }
    int Completed() const { return FCompleted.load(); }
    int Restarts() const { return FRestarts.load(); }

protected:
    void Execute() override;

private:
    // What one request asks to draw.
    struct TJob {
        std::shared_ptr<const TBriConSetup> Setup;
        int First = 0, Last = -1;
    };
    bool Render(TJob job);
    bool TakeRestart(TJob& job);
    const TPixelRows FPixels;
    TScreenBitmap& FScreen;
    std::atomic<bool> FRestart{false};
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FIdle{false};
    std::atomic<int> FCompleted{0}, FRestarts{0}, FRowsDrawn{0};
    std::mutex FMutex;
    std::condition_variable FWake;
    // Guarded by FMutex: the last request, and whether it is not yet taken up.
    TJob FJob;
    bool FPending = false;
};

class TBriConThread final : public TDispatchedThread {
public:
    // messageBase + BriConApplyEnded is posted when the pixels are done.
    TBriConThread(TPixelRows pixels, std::shared_ptr<const TBriConSetup> setup,
                  TDispatcher& dispatcher, int messageBase, int threads);
    ~TBriConThread() override;

    // Run on the main thread: the percentage ("40%"), and "" once all rows are done.
    std::function<void(const std::string&)> OnProgress;
    std::atomic<int> Progress{0};

protected:
    void Execute() override;

private:
    void Show(const std::string& text);
    const TPixelRows FPixels;
    const std::shared_ptr<const TBriConSetup> FSetup;
    int FMessageBase;
    int FThreads;
};

enum TBriConMessage : int { BriConApplyEnded = 0 };

} // namespace qv
