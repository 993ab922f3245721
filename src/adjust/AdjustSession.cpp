/*
 * Carries a processing command from a copy of the image's planes to the changed image, with a
 * preview thread and a worker thread that each have planes of their own. The worker's messages are
 * handled in order: the result message writes the planes back and sets FDoneEvent, then the ended
 * message joins and frees the thread. FBusy covers the time from StartWorker to the result message
 * and blocks closing.
 */
#include "AdjustSession.h"

#include "core/MemoryBudget.h"
#include "core/ThreadHelper.h"

namespace qv {

const char* const NotEnoughMemoryText = "There is not enough memory for this command.";

bool MemoryFits(IAdjustHost& host, std::size_t need) {
    const std::string refusal = MemoryRefusal("This command", need, MemoryBudgetBytes());
    // An empty refusal text means that the need fits the budget.
    if (refusal.empty()) return true;
    ShowError(host.Messages(), refusal);
    return false;
}

TAdjustSession::TAdjustSession(IAdjustHost& host, TDispatcher& dispatcher, int messageBase,
                               TProgressRule rule)
    : FHost(host), FDispatcher(dispatcher), FMessageBase(messageBase), FRule(rule) {}

// The event is set after Terminate so that a worker waiting for its result to be taken can run to
// its end; otherwise Join could block.
TAdjustSession::~TAdjustSession() {
    StopPreview();
    if (FWorker) {
        FWorker->Terminate();
        FDoneEvent.Set();
        FWorker->Join();
    }
}

bool TAdjustSession::Show() {
    FDoneEvent.Reset();
    FPreviewEvent.Reset();
    FBusy = false;
    // FPreview then stays null, which PreviewWanted and StopPreview both allow for.
    if (!HasPreview) return true;
    TFImage& image = FHost.CurrentImage();
    FPreview = MakePreview(FactsOf(image));
    if (!FPreview->Ok()) {
        FPreview.reset();
        ShowError(FHost.Messages(), NotEnoughMemoryText);
        return false;
    }
    FPreview->OnRepaint = [this] { FHost.RepaintImage(); };
    FPreview->OnSetUp = OnPreviewSetUp;
    ImageToPlanes(image, FPreview->Plane(), FPreview->PlanesRGB());
    // The callbacks and planes must be in place before the thread starts using them.
    FPreview->Resume();
    return true;
}

// Needs a live FPreview, which callers check with PreviewWanted. The rows and the flag are set
// before the event, so the woken thread finds both.
void TAdjustSession::KickPreview() {
    const auto [first, last] = FHost.ShownRows();
    FPreview->ShowRows(first, last);
    FPreview->RestartRequested.store(true);
    FPreviewEvent.Set();
}

// The worker stays local until its planes are known to exist, so a failure leaves the image, the
// undo state and FWorker untouched.
bool TAdjustSession::StartWorker() {
    TFImage& image = FHost.CurrentImage();
    std::unique_ptr<TWorkerThread> worker = MakeWorker(FactsOf(image));
    if (!worker->Ok()) {
        ShowError(FHost.Messages(), NotEnoughMemoryText);
        return false;
    }
    worker->OnProgress = [this](const std::string& text) { FHost.SetProgressText(text); };
    worker->SetUpText = WorkerSetUpText;
    ImageToPlanes(image, worker->Plane(), worker->PlanesRGB());
    // A failed save only leaves Undo disabled; the command still runs.
    SaveUndo(image, FHost.UndoState());
    FHost.UndoChanged();
    FWorker = std::move(worker);
    // Set before the thread runs, so its result message cannot come first and be overwritten.
    FBusy = true;
    FWorker->Resume();
    return true;
}

void TAdjustSession::WriteBack() {
    TFImage& image = FHost.CurrentImage();
    if (FWorker->Facts().IsGrey())
        PlaneToImage(image, *FWorker->Plane());
    else
        PlanesToImage(image, *FWorker->PlanesRGB());
}

bool TAdjustSession::HandleMessage(int message) {
    switch (message - FMessageBase) {
    case WM_PREVIEWDONE:
        // A request made after that pass's last row is still pending: keep the event set so the
        // thread runs another pass instead of losing it.
        if (!(FPreview && FPreview->RestartRequested.load())) FPreviewEvent.Reset();
        return false;
    case WM_RESULTREADY:
        if (!FWorker) return false;
        // Cleared here, before the ended message, because the dialog's done refuses to close while
        // CanClose is false.
        FBusy = false;
        // A stopped worker's planes are not a result: the image stays as it was.
        if (FWorker->Completed()) WriteBack();
        // Only now may the worker go on: its planes have been read.
        FDoneEvent.Set();
        return false;
    case WM_WORKERENDED:
        if (!FWorker) return false;
        FWorker->Join();
        FWorker.reset();
        return true;
    default: return false;
    }
}

// Does nothing without a preview, so the destructor may call it again after Close. The event wakes
// a sleeping thread so that it sees the termination.
void TAdjustSession::StopPreview() {
    if (!FPreview) return;
    FPreview->Terminate();
    FPreviewEvent.Set();
    // The thread may be inside a repaint call: keep serving calls until it has ended.
    TPreviewThread* preview = FPreview.get();
    FDispatcher.WaitUntil([preview] { return preview->Finished(); });
    FPreview->Join();
    FPreview.reset();
}

void TAdjustSession::Close(bool accepted) {
    // Stopped first, so the preview no longer draws while the bitmap is rebuilt.
    StopPreview();
    TFImage& image = FHost.CurrentImage();
    if (accepted) {
        image.ComputeDisplayRange();
        FHost.ResetDisplayMode();
    }
    // Needed after Cancel too, since previews may have drawn over the screen bitmap.
    image.UpdateBitmap();
    FHost.ApplyZoom();
    FHost.RepaintImage();
    FPreviewEvent.Reset();
    FDoneEvent.Reset();
    FHost.SetProgressText("");
}

} // namespace qv
