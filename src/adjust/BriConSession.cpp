#include "BriConSession.h"

#include "measure/Statistics.h"

namespace qv {

TBriConSession::TBriConSession(IAdjustHost& host, TDispatcher& dispatcher)
    : FHost(host), FDispatcher(dispatcher) {}

TBriConSession::~TBriConSession() {
    StopRender();
    if (FApply) {
        // The apply thread cannot be stopped halfway: let it finish, serving its calls.
        TBriConThread* apply = FApply.get();
        FDispatcher.WaitUntil([apply] { return apply->Finished(); });
        FApply->Join();
    }
}

bool TBriConSession::Show() {
    TFImage& image = FHost.CurrentImage();
    FMean = MeanLevel(image, FHost.Messages());
    FClosing = false;
    FRenderings = 0;
    FRender = std::make_unique<TUpdateThread>(PixelRowsOf(image), image.ScreenBitmap, FDispatcher);
    FRender->AfterRender = {[this] { FHost.RepaintImage(); },
                            [this] {
                                ++FRenderings;
                                if (OnRendered) OnRendered();
                            }};
    FRender->Resume();
    return true;
}

std::shared_ptr<const TBriConSetup> TBriConSession::Setup(const TBriConParams& params) const {
    return BuildBriConSetup(params, FactsOf(FHost.CurrentImage()), FMean);
}

void TBriConSession::RequestRender(const TBriConParams& params) {
    if (!PreviewEnabled || FClosing || !FRender) return;
    FRender->Request(Setup(params), 0, FHost.CurrentImage().Height - 1);
}

void TBriConSession::StopRender() {
    if (!FRender) return;
    FRender->Terminate();
    // The thread may be inside an after-render call: keep serving calls until it has ended.
    TUpdateThread* render = FRender.get();
    FDispatcher.WaitUntil([render] { return render->Finished(); });
    FRender->Join();
    FRender.reset();
}

void TBriConSession::StartApply(const TBriConParams& params) {
    if (FApply || FClosing) return;
    // The render thread reads the pixels the apply thread is about to write: it ends first.
    StopRender();
    TFImage& image = FHost.CurrentImage();
    FApply = std::make_unique<TBriConThread>(PixelRowsOf(image), Setup(params), FDispatcher,
                                             BriConMessageBase, WorkerThreads);
    FApply->OnProgress = [this](const std::string& text) { FHost.SetProgressText(text); };
    // A failed save only leaves Undo disabled; the command still runs.
    SaveUndo(image, FHost.UndoState());
    FHost.UndoChanged();
    FApply->Resume();
}

void TBriConSession::ApplyEnded() {
    FApply->Join();
    FApply.reset();
    TFImage& image = FHost.CurrentImage();
    if (image.IsGrey) {
        image.ComputeDisplayRange();
        FHost.ResetDisplayMode();
        if (OnApplyDisplayMode) OnApplyDisplayMode();
    }
}

bool TBriConSession::HandleMessage(int message) {
    if (message != BriConMessageBase + BriConApplyEnded || !FApply) return false;
    ApplyEnded();
    return true;
}

void TBriConSession::Close() {
    if (FClosing) return;
    FClosing = true;
    StopRender();
    TFImage& image = FHost.CurrentImage();
    image.UpdateBitmap();
    FHost.RepaintImage();
}

} // namespace qv
