#pragma once
// What a deconvolution dialog does, without its widgets. Unlike the adjustment protocol there is
// no live preview: "Preview" runs the method on a 256 x 256 block of the image and shows the
// result in the dialog, "OK" runs it on the whole image and writes the result back, each run one
// worker thread that reports every finished iteration to the dialog's status and progress.
// Cancel during a run stops it at the end of the iteration in progress: the image and Undo stay
// as they were. The ui dialog forwards its events here; tests drive the same object with a
// dispatcher of their own.
#include "DeconvPlanes.h"
#include "Deconvolution.h"
#include "adjust/AdjustSession.h"
#include "core/ThreadSync.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace qv {

// Offsets from a dialog's message base; the bases are those of the three dialogs.
enum TDeconvMessage : int { WM_DECONVDONE = 0, WM_DECONVCANCELLED = 1 };
constexpr int MaxEntMessageBase = 0x17;
constexpr int LucyRichardsonMessageBase = 0x19;
constexpr int VanCittertMessageBase = 0x1B;

int MessageBaseOf(TDeconvMethod method);

// The preview block's rectangle in image pixels (left, top, right, bottom, inclusive as the
// dialog keeps it); a run takes the 256 x 256 pixels from (Left, Top).
struct TPreviewRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TPreviewRect&) const = default;
};
TPreviewRect InitialPreviewRect(int width, int height);
// The block can be dragged on images at least 255 pixels wide or tall.
bool CanDragPreview(int width, int height);
// The rectangle after a drag by (dx, dy) = last mouse position - new one, kept inside the image.
TPreviewRect DragPreviewRect(TPreviewRect r, int dx, int dy, int width, int height);

// One run: the method over its own observed plane and a PSF plane of the same size, which the
// thread builds first (a Moffat plane of a large image takes a while: not on the main thread).
// Created suspended; posts WM_DECONVDONE when the iterations have finished (Observed then holds
// the result) or WM_DECONVCANCELLED when it was told to stop or could not have its memory.
class TDeconvThread final : public TDispatchedThread {
public:
    TDeconvThread(TDispatcher& dispatcher, int messageBase, TDeconvMethod method,
                  const TDeconvParams& params, std::unique_ptr<TDataContainer> observed);
    ~TDeconvThread() override;

    // Runs on the main thread (a synchronous call) after each finished iteration.
    std::function<void()> OnIteration;
    void Terminate() { FTerminated.store(true); }
    bool Terminated() const { return FTerminated.load(); }
    // The run ended without a stop but without its memory: for the PSF plane, or for the
    // method's work planes.
    bool PSFFailed() const { return FPSFFailed.load(); }
    bool OutOfMemory() const { return FOutOfMemory.load(); }
    const TDataContainer& Observed() const { return *FObserved; }

protected:
    void Execute() override;

private:
    int FMessageBase;
    TDeconvMethod FMethod;
    TDeconvParams FParams;
    std::unique_ptr<TDataContainer> FObserved;
    std::unique_ptr<TDataContainer> FPSF;
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FPSFFailed{false};
    std::atomic<bool> FOutOfMemory{false};
};

enum class TDeconvState { Idle, Previewing, Running, Stopping };

class TDeconvSession {
public:
    TDeconvSession(IAdjustHost& host, TDispatcher& dispatcher, TDeconvMethod method);
    ~TDeconvSession();
    TDeconvSession(const TDeconvSession&) = delete;
    TDeconvSession& operator=(const TDeconvSession&) = delete;

    // The dialog is shown: idle, the block at the image's top-left corner.
    void Show();
    TDeconvState State() const { return FState; }
    bool CanClose() const { return FState == TDeconvState::Idle; }

    const TPreviewRect& PreviewRect() const { return FRect; }
    void MouseDown(int x, int y);
    // With the left button held: true when the block moved.
    bool MouseMove(int x, int y);

    // Preview of the block, or the run over the whole image. False (after a message: an image
    // beyond the transform, no memory) when no worker started; the session is then idle again.
    // A run whose PSF plane (error 5000) or work planes cannot be had ends with its message and
    // leaves the dialog open and idle.
    bool StartPreview(const TDeconvParams& params);
    bool StartRun(const TDeconvParams& params);
    // The Cancel button: true when nothing runs and the dialog may close; otherwise the run is
    // told to stop at the end of its iteration.
    bool Cancel();

    enum class TOutcome { None, Applied, Cancelled };
    // The dialog's handler of posted messages: Applied (result written, close with OK) or
    // Cancelled (a stopped full run, close with Cancel) when the dialog should close; None for a
    // preview's end and for a run that could not have its memory.
    TOutcome HandleMessage(int message);

    const std::string& Status() const { return FStatus; }
    int ProgressPosition() const { return FProgress; }
    int IterationsDone() const { return FIterationsDone; }
    // The last preview's result; empty before the first one.
    const TScreenBitmap& PreviewResult() const { return FPreviewResult; }
    // Runs after every change of state, status or progress (on the main thread).
    std::function<void()> OnChanged;

private:
    bool Start(const TDeconvParams& params, TObservedPlanes planes, TDeconvState state);
    void Iterated();
    void SetStatus(const std::string& text, int progress);
    void ShowPreview();
    void Apply();
    void EndRun();

    IAdjustHost& FHost;
    TDispatcher& FDispatcher;
    TDeconvMethod FMethod;
    TDeconvState FState = TDeconvState::Idle;
    TPreviewRect FRect;
    int FLastX = 0, FLastY = 0;
    std::unique_ptr<TDeconvThread> FWorker;
    TObservedPlanes FPlanes; // U, V and the map of the run; its observed plane is the worker's
    int FIterationsDone = 0;
    int FIterationsTotal = 0;
    std::string FStatus = "Idle";
    int FProgress = 0;
    TScreenBitmap FPreviewResult;
};

} // namespace qv
