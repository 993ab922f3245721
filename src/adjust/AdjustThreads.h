#pragma once
// The two threads of a processing dialog. The preview thread computes the effect of the current
// parameters on its own planes and draws it into the image's screen bitmap; every parameter change
// restarts its pass at row 0. The worker computes the result on a second copy of the planes, which
// the dialog writes back into the image once the worker reports it ready.
//
// Both talk to the main thread only through the dialog's TDispatcher: numbered messages (offsets
// below, added to the dialog's message base) and synchronous calls (repaint, progress text).
// Parameters and flags the main thread writes while a thread reads them are atomics.
#include "PlaneProcess.h"
#include "RowProgress.h"
#include "core/ScreenBitmap.h"
#include "core/ThreadSync.h"

#include <atomic>
#include <functional>
#include <memory>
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

    // Asks the thread to stop at its next check.
    void Terminate() { FTerminated.store(true); }
    bool Terminated() const { return FTerminated.load(); }

protected:
    // A process for the parameters held now.
    virtual std::unique_ptr<TPlaneProcess> BuildProcess() const = 0;
    void Post(int message);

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
    // Rows drawn between repaints while a pass runs.
    static constexpr int RepaintRows = 500;

    // Passes started and completed since the thread began (for tests and diagnostics).
    int PassesCompleted() const { return FCompleted.load(); }
    int Restarts() const { return FRestarts.load(); }

protected:
    void Execute() override;

private:
    class TRowHelper;
    void RunPass();
    void DrawRow(const TPlaneProcess& process, const TPointResults* table, int y,
                 float* scratch) const;
    TEvent& FPreviewEvent;
    TScreenBitmap& FScreen;
    std::unique_ptr<TRowHelper> FHelper;
    std::atomic<int> FCompleted{0};
    std::atomic<int> FRestarts{0};
};

class TWorkerThread : public TAdjustThreadBase {
public:
    TWorkerThread(const TImageFacts& facts, TDispatcher& dispatcher, int messageBase,
                  TEvent& doneEvent, TProgressRule rule, int threads);

    std::atomic<int> Progress{0};
    // Runs on the main thread (through the dispatcher): show the percentage, e.g. "40%".
    std::function<void(const std::string&)> OnProgress;

protected:
    void Execute() override;

private:
    void ComputeInPlace(const TPlaneProcess& process);
    void ComputeWithRadius(const TPlaneProcess& process);
    void RowsDone(int first, int last);
    TEvent& FDoneEvent;
    TRowProgress FProgress;
    int FThreads;
};

// The threads of one command: its parameter record P and the routine that builds its process.
// A null process means the parameters change nothing: the worker leaves its planes as they are
// and a preview pass draws nothing.
template <class P>
using TMakeProcess = std::unique_ptr<TPlaneProcess> (*)(const P&, const TImageFacts&);

template <class P, TMakeProcess<P> Make>
class TPreviewThreadOf final : public TPreviewThread {
public:
    using TPreviewThread::TPreviewThread;
    void SetParams(const P& params) { FParams.store(std::make_shared<const P>(params)); }

protected:
    std::unique_ptr<TPlaneProcess> BuildProcess() const override {
        const std::shared_ptr<const P> p = FParams.load();
        return p ? Make(*p, Facts()) : nullptr;
    }

private:
    std::atomic<std::shared_ptr<const P>> FParams;
};

template <class P, TMakeProcess<P> Make>
class TWorkerThreadOf final : public TWorkerThread {
public:
    using TWorkerThread::TWorkerThread;
    void SetParams(const P& params) { FParams = params; }

protected:
    std::unique_ptr<TPlaneProcess> BuildProcess() const override { return Make(FParams, Facts()); }

private:
    P FParams{}; // written before Resume, read only by the thread afterwards
};

} // namespace qv
