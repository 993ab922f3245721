/*
 * Runs one deconvolution at a time on a worker thread and brings its result back to the main
 * thread. StartPreview and StartRun build the planes, and Start gives the observed plane to a new
 * worker, which replaces its samples with the result and posts a message. HandleMessage joins the
 * worker, combines that plane with the U, V and map kept in FPlanes, and makes the session idle
 * again. A stop travels the other way, through the worker's FTerminated flag.
 */
#include "DeconvSession.h"

#include "PSF.h"
#include "core/DataContainerUndo.h"
#include "fourier/TransformLimit.h"

#include <algorithm>
#include <cmath>

namespace qv {

// The bases lie two apart, so the done and cancelled messages of different methods never collide:
// Lucy-Richardson posts 0x19 or 0x1A, Van Cittert 0x1B or 0x1C.
int MessageBaseOf(TDeconvMethod method) {
    switch (method) {
    case TDeconvMethod::VanCittert:
        return VanCittertMessageBase;
    case TDeconvMethod::MaximumEntropy:
        return MaxEntMessageBase;
    case TDeconvMethod::LucyRichardson:
    default:
        return LucyRichardsonMessageBase;
    }
}

// The edges are inclusive: a 1000 x 100 image gives (0, 0, 255, 99).
TPreviewRect InitialPreviewRect(int width, int height) {
    return {0, 0, std::min(width, PreviewSide) - 1, std::min(height, PreviewSide) - 1};
}

bool CanDragPreview(int width, int height) {
    return width >= PreviewSide - 1 || height >= PreviewSide - 1;
}

// The far edges are derived anew from the moved near ones, then each side is clamped. On an image
// 200 wide the right edge becomes 199, and the left, 199 - 256 = -57, is raised to 0.
TPreviewRect DragPreviewRect(TPreviewRect r, int dx, int dy, int width, int height) {
    r.Left += dx;
    r.Top += dy;
    r.Right = r.Left + PreviewSide;
    r.Bottom = r.Top + PreviewSide;
    if (r.Top < 0) {
        r.Top = 0;
        r.Bottom = PreviewSide - 1;
    }
    if (r.Left < 0) {
        r.Left = 0;
        r.Right = PreviewSide - 1;
    }
    if (r.Right > width - 1) {
        r.Right = width - 1;
        r.Left = std::max(0, r.Right - PreviewSide);
    }
    if (r.Bottom > height - 1) {
        r.Bottom = height - 1;
        r.Top = std::max(0, r.Bottom - PreviewSide);
    }
    return r;
}

TDeconvThread::TDeconvThread(TDispatcher& dispatcher, int messageBase, TDeconvMethod method,
                             const TDeconvParams& params, std::unique_ptr<TDataContainer> observed)
    : TDispatchedThread(dispatcher), FMessageBase(messageBase), FMethod(method), FParams(params),
      FObserved(std::move(observed)) {}

// Join here, while the planes and flags that Execute uses still exist; members are destroyed
// before the base class destructor runs. This only waits and asks for no stop.
TDeconvThread::~TDeconvThread() {
    Join();
}

void TDeconvThread::Execute() {
    FPSF = MakePSFPlane(FParams.PSF, FObserved->Width(), FObserved->Height());
    if (!FPSF) {
        // Set before the post, so the main thread finds the reason when it handles the message.
        FPSFFailed.store(true);
        Dispatcher().Post(FMessageBase + WM_DECONVCANCELLED,
                          reinterpret_cast<std::uintptr_t>(this));
        return;
    }
    const TProgress progress(nullptr, &FTerminated);
    // The report is a synchronous call: the worker waits while the main thread updates the
    // session's counters and status, which therefore need no lock.
    const bool done = RunMethod(FMethod, FParams, *FObserved, *FPSF, progress, [this](int) {
        Dispatcher().Call([this] {
            if (OnIteration) OnIteration();
        });
    });
    // RunMethod returns false both for a stop and for missing memory; without a stop request it
    // must have been memory.
    if (!done && !Terminated()) FOutOfMemory.store(true);
    const bool result = done && !Terminated();
    Dispatcher().Post(FMessageBase + (result ? WM_DECONVDONE : WM_DECONVCANCELLED),
                      reinterpret_cast<std::uintptr_t>(this));
}

TDeconvSession::TDeconvSession(IAdjustHost& host, TDispatcher& dispatcher, TDeconvMethod method)
    : FHost(host), FDispatcher(dispatcher), FMethod(method) {}

TDeconvSession::~TDeconvSession() {
    if (!FWorker) return;
    FWorker->Terminate();
    // The worker may be inside its iteration call: keep serving calls until it has ended.
    TDeconvThread* worker = FWorker.get();
    // A plain Join could deadlock here, with the worker waiting for the main thread to serve its
    // call and the main thread waiting for the worker.
    FDispatcher.WaitUntil([worker] { return worker->Finished(); });
    FWorker.reset();
}

void TDeconvSession::Show() {
    const TFImage& image = FHost.CurrentImage();
    FState = TDeconvState::Idle;
    FRect = InitialPreviewRect(image.Width, image.Height);
    FLastX = FLastY = 0;
    FPreviewResult.Clear();
    SetStatus("Idle", 0);
}

void TDeconvSession::MouseDown(int x, int y) {
    FLastX = x;
    FLastY = y;
}

bool TDeconvSession::MouseMove(int x, int y) {
    const TFImage& image = FHost.CurrentImage();
    if (!CanDragPreview(image.Width, image.Height)) return false;
    // Last minus new position moves the block against the mouse, as if the image were pulled: from
    // x = 100 to 110, Left goes from 50 to 40.
    FRect = DragPreviewRect(FRect, FLastX - x, FLastY - y, image.Width, image.Height);
    FLastX = x;
    FLastY = y;
    return true;
}

bool TDeconvSession::StartPreview(const TDeconvParams& params) {
    // One worker at a time: while a run or its stop is pending, a new start is refused without a
    // message.
    if (FState != TDeconvState::Idle) return false;
    return Start(params, MakeImagePlane256(FHost.CurrentImage(), FRect.Left, FRect.Top),
                 TDeconvState::Previewing);
}

bool TDeconvSession::StartRun(const TDeconvParams& params) {
    if (FState != TDeconvState::Idle) return false;
    const TFImage& image = FHost.CurrentImage();
    // Sides beyond the largest transform cannot be deconvolved at all.
    if (!FitsTransform(image.Width, image.Height)) {
        ShowError(FHost.Messages(), TransformLimitMessage());
        return false;
    }
    // Asked before any plane is allocated, with the padded need of the whole run.
    if (!MemoryFits(FHost, DeconvNeed(FMethod, image.Width, image.Height, !image.IsGrey)))
        return false;
    return Start(params, MakeImagePlane(image), TDeconvState::Running);
}

bool TDeconvSession::Start(const TDeconvParams& params, TObservedPlanes planes,
                           TDeconvState state) {
    // Must precede the move of planes.Observed below, after which Ok() is false even for good
    // planes.
    if (!planes.Ok()) {
        ShowError(FHost.Messages(), NotEnoughMemoryText);
        return false;
    }
    FWorker = std::make_unique<TDeconvThread>(FDispatcher, MessageBaseOf(FMethod), FMethod, params,
                                              std::move(planes.Observed));
    // The thread is created suspended, so the callback, planes, counters and state are all in
    // place before Resume lets the first iteration report.
    FWorker->OnIteration = [this] { Iterated(); };
    FPlanes = std::move(planes);
    FIterationsDone = 0;
    FIterationsTotal = params.Iterations;
    FState = state;
    SetStatus("Starting...", 0);
    FWorker->Resume();
    return true;
}

void TDeconvSession::Iterated() {
    ++FIterationsDone;
    // A stop asked for keeps its message until the run has ended.
    if (FWorker && FWorker->Terminated()) return;
    // The last iteration already shows "Idle", though FState changes only when the end message is
    // handled. Otherwise the percentage is rounded, with halves going to the even number in the
    // default mode: 1 of 8 is 12.5 and shows 12.
    if (FIterationsDone >= FIterationsTotal)
        SetStatus("Idle", 0);
    else
        SetStatus("Iteration: " + std::to_string(FIterationsDone),
                  static_cast<int>(std::nearbyint(100.0 * FIterationsDone / FIterationsTotal)));
}

void TDeconvSession::SetStatus(const std::string& text, int progress) {
    FStatus = text;
    FProgress = progress;
    if (OnChanged) OnChanged();
}

bool TDeconvSession::Cancel() {
    switch (FState) {
    case TDeconvState::Idle:
        return true;
    case TDeconvState::Stopping:
        return false;
    case TDeconvState::Running:
        // Only a full run becomes Stopping. A stopped preview stays Previewing, which is how
        // HandleMessage knows to leave the dialog open.
        FState = TDeconvState::Stopping;
        break;
    case TDeconvState::Previewing:
        break;
    }
    FWorker->Terminate();
    SetStatus("Stopping - please wait...", FProgress);
    return false;
}

TDeconvSession::TOutcome TDeconvSession::HandleMessage(int message) {
    const int offset = message - MessageBaseOf(FMethod);
    // Ignores messages of other bases and any that arrive when no worker exists.
    if (!FWorker || (offset != WM_DECONVDONE && offset != WM_DECONVCANCELLED))
        return TOutcome::None;
    // The worker posts as its last act: it has ended or is about to.
    FWorker->Join();
    // Copied out now because EndRun destroys the worker before the errors are shown.
    const bool psfFailed = FWorker->PSFFailed(), outOfMemory = FWorker->OutOfMemory();
    const TDeconvState state = FState;
    // A stop can still be asked for between the worker's post and this handler; the flag then
    // overrules the done message and the result is dropped.
    const bool result = offset == WM_DECONVDONE && !FWorker->Terminated();
    TOutcome outcome = TOutcome::None;
    if (psfFailed || outOfMemory) {
        // As a set-up that failed: the dialog stays, idle.
    } else if (result && state == TDeconvState::Previewing) {
        ShowPreview();
    } else if (result && state == TDeconvState::Running) {
        // (A stop asked for after the last iteration left Running: nothing is written then.)
        Apply();
        outcome = TOutcome::Applied;
    } else if (state != TDeconvState::Previewing) {
        outcome = TOutcome::Cancelled;
    }
    // Has to follow ShowPreview and Apply, which read the worker's plane, and precedes the error
    // messages so that the session is already idle when they appear.
    EndRun();
    if (psfFailed) ShowErrorNumber(FHost.Messages(), 5000);
    if (outOfMemory) ShowError(FHost.Messages(), NotEnoughMemoryText);
    return outcome;
}

void TDeconvSession::ShowPreview() {
    const TFImage& image = FHost.CurrentImage();
    const TDataContainer& result = FWorker->Observed();
    // U exists only for a colour image, so it selects the way back; the result then stands in for
    // Y.
    if (FPlanes.U)
        RenderColourPreview(result, *FPlanes.U, *FPlanes.V, FPlanes.Map, image.Kind(),
                            FPreviewResult);
    else
        RenderGreyPreview(result, FPlanes.Map, image.DisplayMin, image.DisplayMax, FPreviewResult);
}

void TDeconvSession::Apply() {
    TFImage& image = FHost.CurrentImage();
    // A failed save only leaves Undo disabled; the result is still written.
    SaveUndo(image, FHost.UndoState());
    FHost.UndoChanged();
    const TDataContainer& result = FWorker->Observed();
    if (FPlanes.U) {
        WriteColourResult(image, result, *FPlanes.U, *FPlanes.V, FPlanes.Map);
    } else {
        WriteGreyResult(image, result, FPlanes.Map);
        // Van Cittert's result stays within the image's range; the others' display range is
        // taken again.
        if (FMethod != TDeconvMethod::VanCittert) {
            image.ComputeDisplayRange();
            FHost.ResetDisplayMode();
        }
    }
    image.UpdateBitmap();
    FHost.ApplyZoom();
    FHost.RepaintImage();
}

void TDeconvSession::EndRun() {
    // Destroying the worker also frees the observed plane it owns, and with it the result.
    FWorker.reset();
    FPlanes = TObservedPlanes();
    FState = TDeconvState::Idle;
    SetStatus("Idle", 0);
}

} // namespace qv
