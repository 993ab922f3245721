#pragma once
// The two threads of a processing dialog. The preview thread computes the effect of the current
// parameters on its own planes and draws it into the image's screen bitmap; every parameter change
// restarts its pass at the rows the window shows. The worker computes the result on a second copy
// of the planes, which the dialog writes back into the image once the worker reports it ready.
//
// Both talk to the main thread only through the dialog's TDispatcher: numbered messages (offsets
// below, added to the dialog's message base) and synchronous calls (repaint, progress text).
// Parameters and flags the main thread writes while a thread reads them are atomics.
#include "CommandRun.h"
#include "core/ScreenBitmap.h"
#include "core/ThreadSync.h"

#include <atomic>
#include <concepts>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

namespace qv {

enum TAdjustMessage : int {
    WM_PREVIEWDONE = 0,
    WM_PREVIEWENDED = 1,
    WM_RESULTREADY = 2,
    WM_WORKERENDED = 3,
};

// What both threads hold: the image's facts and one copy of its pixels in planes.
class TAdjustThreadBase : public TDispatchedThread {
public:
    TAdjustThreadBase(const TImageFacts& facts, TDispatcher& dispatcher, int messageBase);
    ~TAdjustThreadBase() override;

    // False when the planes could not be allocated.
    bool Ok() const;
    const TImageFacts& Facts() const { return FFacts; }
    TDataContainer* Plane() const { return FPlane.get(); }
    TDataContainerRGB* PlanesRGB() const { return FPlanesRGB.get(); }
    TPlanes Planes() const { return {FPlane.get(), FPlanesRGB.get()}; }

    // Asks the thread to stop at its next check.
    void Terminate() { FTerminated.store(true); }
    bool Terminated() const { return FTerminated.load(); }

protected:
    // The prepared process for the parameters held now; null when they change nothing or when
    // its set-up was stopped (by progress's cancel).
    virtual std::shared_ptr<const TPlaneProcess> BuildProcess(const TProgress& progress) = 0;
    void Post(int message);
    const std::atomic<bool>& TerminatedFlag() const { return FTerminated; }

private:
    TImageFacts FFacts;
    int FMessageBase;
    std::unique_ptr<TDataContainer> FPlane;
    std::unique_ptr<TDataContainerRGB> FPlanesRGB;
    std::atomic<bool> FTerminated{false};
};

class TPreviewThread : public TAdjustThreadBase {
public:
    TPreviewThread(const TImageFacts& facts, TDispatcher& dispatcher, int messageBase,
                   TEvent& previewEvent, TScreenBitmap& screen);
    ~TPreviewThread() override;

    std::atomic<bool> RestartRequested{false};
    // Runs on the main thread (through the dispatcher): repaint the main window's picture.
    std::function<void()> OnRepaint;
    // Runs on the main thread: a set-up that reports progress (a blur) has started (true), or the
    // pass has its process (false). A set-up stopped by a new request stays started: the next
    // pass runs it again.
    std::function<void(bool)> OnSetUp;
    // Rows drawn between repaints while a pass runs.
    static constexpr int RepaintRows = 500;

    // The rows the window shows now, [first, last): a pass draws them first and repaints, then the
    // rest, so a change made while the rest is drawn costs only the rows on screen.
    void ShowRows(int first, int last) {
        FShownFirst.store(first);
        FShownLast.store(last);
    }

    // Passes started and completed since the thread began (for tests and diagnostics).
    int PassesCompleted() const { return FCompleted.load(); }
    int Restarts() const { return FRestarts.load(); }

protected:
    void Execute() override;

private:
    void RunPass();
    std::shared_ptr<const TPlaneProcess> BuildForPass();
    // Draws rows [first, last) of the result into the screen bitmap.
    void DrawRows(const TPlaneProcess& process, const TPointResults* table, TPlanes source,
                  int first, int last) const;
    bool ComputeWhole(const TPlaneProcess& process, TPlanes& scratch);
    bool Interrupted() const { return Terminated() || RestartRequested.load(); }
    void ShowSetUp(bool running);
    TEvent& FPreviewEvent;
    TScreenBitmap& FScreen;
    // Whole-plane commands work on a copy, so each pass starts from the image again.
    std::unique_ptr<TDataContainer> FScratch;
    std::unique_ptr<TDataContainerRGB> FScratchRGB;
    std::atomic<int> FCompleted{0};
    std::atomic<int> FRestarts{0};
    bool FSetUpShown = false;
    std::atomic<int> FShownFirst{0};
    std::atomic<int> FShownLast{std::numeric_limits<int>::max()};
};

class TWorkerThread : public TAdjustThreadBase {
public:
    TWorkerThread(const TImageFacts& facts, TDispatcher& dispatcher, int messageBase,
                  TEvent& doneEvent, TProgressRule rule);

    std::atomic<int> Progress{0};
    // Runs on the main thread (through the dispatcher): show the percentage, e.g. "40%".
    std::function<void(const std::string&)> OnProgress;
    // The text of the set-up's percentages (each tenth), from 0 before the set-up; none when
    // null. Set before Resume.
    std::function<std::string(int percent)> SetUpText;
    // True once the result in the planes is complete (not stopped, memory had).
    bool Completed() const { return FCompleted.load(); }

protected:
    void Execute() override;

private:
    void ShowProgress(int percent);
    TEvent& FDoneEvent;
    TProgressRule FRule;
    std::atomic<bool> FCompleted{false};
};

// The threads of one command: its parameter record P and the routine that makes its process.
// The preview keeps the process it prepared for the parameters last seen, and a worker started
// with the same parameters takes it instead of running the set-up again.
template <class P, TMakeProcess<P> Make>
class TPreviewThreadOf final : public TPreviewThread {
public:
    using TPreviewThread::TPreviewThread;
    void SetParams(const P& params) { FParams.store(std::make_shared<const P>(params)); }

    // The prepared process for exactly these parameters, or null.
    std::shared_ptr<const TPlaneProcess> PreparedFor(const P& params) const {
        if constexpr (std::equality_comparable<P>) {
            std::lock_guard lock(FMutex);
            if (FPreparedParams && *FPreparedParams == params) return FPrepared;
        }
        return nullptr;
    }
    // The process prepared last, whatever its parameters: a later one may take its set-up.
    std::shared_ptr<const TPlaneProcess> LastPrepared() const {
        std::lock_guard lock(FMutex);
        return FPrepared;
    }

protected:
    std::shared_ptr<const TPlaneProcess> BuildProcess(const TProgress& progress) override {
        const std::shared_ptr<const P> p = FParams.load();
        if (!p) return nullptr;
        if (auto kept = PreparedFor(*p)) return kept;
        TPreparedProcess made =
            PrepareProcess<P, Make>(*p, Facts(), Planes(), progress, LastPrepared().get());
        if (!made.Ok || !made.Process) return nullptr;
        std::shared_ptr<const TPlaneProcess> process = std::move(made.Process);
        std::lock_guard lock(FMutex);
        FPreparedParams = p;
        FPrepared = process;
        return process;
    }

private:
    std::atomic<std::shared_ptr<const P>> FParams;
    mutable std::mutex FMutex;
    std::shared_ptr<const P> FPreparedParams;
    std::shared_ptr<const TPlaneProcess> FPrepared;
};

template <class P, TMakeProcess<P> Make>
class TWorkerThreadOf final : public TWorkerThread {
public:
    using TWorkerThread::TWorkerThread;
    // Written before Resume, read only by the thread afterwards. A prepared process, when given,
    // is the one the preview made for the same parameters; an earlier one, one the preview made
    // for other parameters, whose set-up the worker's process may take.
    void SetParams(const P& params, std::shared_ptr<const TPlaneProcess> prepared = nullptr,
                   std::shared_ptr<const TPlaneProcess> earlier = nullptr) {
        FParams = params;
        FPrepared = std::move(prepared);
        FEarlier = std::move(earlier);
    }

protected:
    std::shared_ptr<const TPlaneProcess> BuildProcess(const TProgress& progress) override {
        if (FPrepared) return FPrepared;
        TPreparedProcess made =
            PrepareProcess<P, Make>(FParams, Facts(), Planes(), progress, FEarlier.get());
        return made.Ok ? std::move(made.Process) : nullptr;
    }

private:
    P FParams{};
    std::shared_ptr<const TPlaneProcess> FPrepared;
    std::shared_ptr<const TPlaneProcess> FEarlier;
};

} // namespace qv
