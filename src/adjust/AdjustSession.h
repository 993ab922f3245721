#pragma once
// What a processing dialog does, without its widgets: from showing (planes filled, preview thread
// running) through previews, OK (undo recorded, worker running, result written back) to closing
// (preview thread stopped while its repaint calls are still served, display rebuilt). The ui
// dialog only forwards its events here; tests drive the same object with a dispatcher of their own.
#include "AdjustThreads.h"
#include "CommandRun.h"
#include "core/DataContainerUndo.h"
#include "core/errors.h"

#include <limits>
#include <memory>
#include <string>
#include <utility>

namespace qv {

// The main window as a processing command sees it. Every call runs on the main thread.
class IAdjustHost {
public:
    virtual ~IAdjustHost() = default;
    virtual TFImage& CurrentImage() = 0;
    virtual TDataContainerUndo& UndoState() = 0;
    virtual IMessageSink& Messages() = 0;
    // Repaints the paint box from the screen bitmap.
    virtual void RepaintImage() = 0;
    // Status panel 5.
    virtual void SetProgressText(const std::string& text) = 0;
    // The display-mode window back on "Min and Max" and refreshed.
    virtual void ResetDisplayMode() = 0;
    // Sizes the paint box for the zoom in use.
    virtual void ApplyZoom() = 0;
    // The Undo command follows UndoState().Enabled.
    virtual void UndoChanged() = 0;
    // The image took another size: overlays cleared, fitted to the window, zoom applied and
    // repainted.
    virtual void ImageResized() {}
    // The image rows the window shows, [first, last); a preview draws them first.
    virtual std::pair<int, int> ShownRows() { return {0, std::numeric_limits<int>::max()}; }
};

// Shown when a command cannot have the memory for its planes; nothing is changed then.
extern const char* const NotEnoughMemoryText;

// Whether a command needing that much memory (its estimate, before anything is allocated) fits
// the memory budget now. When it does not, the refusal saying how much it needs is shown and
// false returned: the command must not start.
bool MemoryFits(IAdjustHost& host, std::size_t need);

// What a processing dialog's base needs of the session behind it: the adjustment protocol, or
// Brightness and Contrast's own render and apply threads.
class IProcessSession {
public:
    virtual ~IProcessSession() = default;
    // The "Preview" check box; unchecking stops nothing, later changes are just not previewed.
    bool PreviewEnabled = true;
    // False for a command without a preview: no preview thread, and no copy of the planes for it.
    bool HasPreview = true;
    // Runs on the main thread while the preview's set-up (a blur) runs (true) and once it is done.
    std::function<void(bool)> OnPreviewSetUp;
    // The worker's status text for its set-up's percentages (see TWorkerThread::SetUpText).
    std::function<std::string(int percent)> WorkerSetUpText;
    // The dialog is shown. False (after a message) when it must close without a change.
    virtual bool Show() = 0;
    // Nothing closes while the result is being written.
    virtual bool CanClose() const = 0;
    virtual void Close(bool accepted) = 0;
    // The dialog's handler of posted messages; true when the dialog should close with OK.
    virtual bool HandleMessage(int message) = 0;
};

class TAdjustSession : public IProcessSession {
public:
    TAdjustSession(IAdjustHost& host, TDispatcher& dispatcher, int messageBase,
                   TProgressRule rule = TProgressRule::RowsDone);
    ~TAdjustSession() override;
    TAdjustSession(const TAdjustSession&) = delete;
    TAdjustSession& operator=(const TAdjustSession&) = delete;

    // The dialog is shown: planes filled, preview thread started. False (after the memory message)
    // when the planes cannot be had; the dialog then closes without a change.
    bool Show() override;
    // OK: worker started on a fresh copy, undo recorded. False (memory message, nothing changed)
    // when its planes cannot be had.
    bool StartWorker();
    bool Busy() const { return FBusy; }
    bool CanClose() const override { return !FBusy; }
    // Closing: stops the preview thread and rebuilds the display; with accepted, the image's
    // display range is recomputed over the new data first.
    void Close(bool accepted) override;

    // The dialog's handler of posted messages. Returns true for WM_WORKERENDED: the dialog then
    // closes with OK.
    bool HandleMessage(int message) override;

    TPreviewThread* PreviewThread() const { return FPreview.get(); }
    TWorkerThread* WorkerThread() const { return FWorker.get(); }
    const TEvent& PreviewEvent() const { return FPreviewEvent; }
    IAdjustHost& Host() const { return FHost; }
    int MessageBase() const { return FMessageBase; }

protected:
    // Raises the restart flag and wakes the preview thread, when previews are on; the
    // caller has stored the new parameters in the thread first.
    bool PreviewWanted() const { return PreviewEnabled && FPreview != nullptr; }
    void KickPreview();
    virtual std::unique_ptr<TPreviewThread> MakePreview(const TImageFacts& facts) = 0;
    virtual std::unique_ptr<TWorkerThread> MakeWorker(const TImageFacts& facts) = 0;
    TDispatcher& Dispatcher() const { return FDispatcher; }
    TEvent& PreviewEventRef() { return FPreviewEvent; }
    TEvent& DoneEvent() { return FDoneEvent; }
    TProgressRule Rule() const { return FRule; }

private:
    void StopPreview();
    void WriteBack();
    IAdjustHost& FHost;
    TDispatcher& FDispatcher;
    int FMessageBase;
    TProgressRule FRule;
    TEvent FPreviewEvent;
    TEvent FDoneEvent;
    bool FBusy = false;
    std::unique_ptr<TPreviewThread> FPreview;
    std::unique_ptr<TWorkerThread> FWorker;
};

// A command's session: its parameter record P and the routine that makes its process.
template <class P, TMakeProcess<P> Make> class TAdjustSessionOf final : public TAdjustSession {
public:
    using TPreview = TPreviewThreadOf<P, Make>;
    using TWorker = TWorkerThreadOf<P, Make>;
    using TAdjustSession::TAdjustSession;

    // Hands the parameters now in the controls to the preview thread and restarts its pass.
    void RequestPreview(const P& params) {
        if (!PreviewWanted()) return;
        static_cast<TPreview*>(PreviewThread())->SetParams(params);
        KickPreview();
    }
    bool Ok(const P& params) {
        if (!MemoryFits(Host(), CommandNeed<P, Make>(params, FactsOf(Host().CurrentImage()))))
            return false;
        FOkParams = params;
        return StartWorker();
    }

protected:
    std::unique_ptr<TPreviewThread> MakePreview(const TImageFacts& facts) override {
        return std::make_unique<TPreview>(facts, Dispatcher(), MessageBase(), PreviewEventRef(),
                                          Host().CurrentImage().ScreenBitmap);
    }
    std::unique_ptr<TWorkerThread> MakeWorker(const TImageFacts& facts) override {
        auto worker =
            std::make_unique<TWorker>(facts, Dispatcher(), MessageBase(), DoneEvent(), Rule());
        // The set-up the preview ran for these parameters is not run again.
        const auto* preview = static_cast<const TPreview*>(PreviewThread());
        if (preview)
            worker->SetParams(FOkParams, preview->PreparedFor(FOkParams), preview->LastPrepared());
        else
            worker->SetParams(FOkParams);
        return worker;
    }

private:
    P FOkParams{};
};

} // namespace qv
