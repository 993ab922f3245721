#pragma once
// What the brightness and contrast dialog does, without its widgets. Unlike the plane-based
// commands it works on the image's own pixels: showing starts a render thread that redraws the
// display through the tables; each change replaces its tables and restarts it; OK stops it,
// records the undo state and starts the apply thread, whose end (a posted message) finishes the
// command; closing stops the render thread and redraws the display from the pixels.
#include "AdjustSession.h"
#include "BriConThreads.h"

#include <functional>
#include <memory>

namespace qv {

// Message base of the brightness and contrast dialog.
constexpr int BriConMessageBase = 0x24;

class TBriConSession final : public IProcessSession {
public:
    TBriConSession(IAdjustHost& host, TDispatcher& dispatcher);
    ~TBriConSession() override;
    TBriConSession(const TBriConSession&) = delete;
    TBriConSession& operator=(const TBriConSession&) = delete;

    // Run on the main thread after each completed rendering (the ui repaints its track bars).
    std::function<void()> OnRendered;
    // Run on the main thread after OK on a grey image, once its display range is recomputed and
    // "Min and Max" selected: the display-mode window applies its range.
    std::function<void()> OnApplyDisplayMode;
    // Worker threads for the apply thread's rows.
    int WorkerThreads = 2;

    // The dialog is shown: the mean level is taken and the render thread waits for a request.
    bool Show() override;
    // Redraws the display for these positions (nothing while Preview is off or once closing).
    void RequestRender(const TBriConParams& params);
    // OK: the render thread is stopped, undo recorded and the pixels rewritten by the apply
    // thread; Busy() until its end message has been handled.
    void StartApply(const TBriConParams& params);
    bool Busy() const { return FApply != nullptr; }
    // The dialog's handler of posted messages; true when the apply thread has ended and the
    // dialog should close with OK.
    bool HandleMessage(int message) override;
    // The render thread ends and the display is rebuilt from the pixels. Once only.
    void Close();
    void Close(bool) override { Close(); }
    bool CanClose() const override { return !Busy(); }

    double Mean() const { return FMean; }
    int Renderings() const { return FRenderings; }
    TUpdateThread* RenderThread() const { return FRender.get(); }
    TBriConThread* ApplyThread() const { return FApply.get(); }

private:
    std::shared_ptr<const TBriConSetup> Setup(const TBriConParams& params) const;
    void StopRender();
    void ApplyEnded();
    IAdjustHost& FHost;
    TDispatcher& FDispatcher;
    double FMean = 127;
    bool FClosing = false;
    int FRenderings = 0;
    std::unique_ptr<TUpdateThread> FRender;
    std::unique_ptr<TBriConThread> FApply;
};

} // namespace qv
