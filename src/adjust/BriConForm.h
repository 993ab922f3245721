#pragma once
// The Brightness and Contrast dialog: brightness and contrast from -100 to 100, each a track bar
// paired with a spin edit. The display follows the controls live while "Preview" is checked; OK
// rewrites the pixels in the background and closes when they are done. It shares the processing
// dialogs' base; its session runs its own render and apply threads.
#include "AdjustForm.h"
#include "BriConSession.h"

#include <functional>

class QSlider;

namespace qv {

class TKivSpin;

class TfrmBriCon final : public TfrmAdjust {
    Q_OBJECT
public:
    // applyDisplayMode: the display-mode window applies its range (after OK on a grey image).
    TfrmBriCon(IAdjustHost& host, QWidget* parent = nullptr,
               std::function<void()> applyDisplayMode = {});

    QGroupBox* grpBriCon;
    QSlider* trkBri;
    TKivSpin* edtBri;
    QSlider* trkCon;
    TKivSpin* edtCon;

    TBriConParams Params() const;

protected:
    std::unique_ptr<IProcessSession> MakeSession(TDispatcher& dispatcher) override;
    void SendPreviewParams() override;
    bool SendOK() override;
    void ResetControls() override;

private:
    QSlider* MakeTrackBar(const char* name);
    TKivSpin* MakeSpin(const char* name);
    void trkBriChange(int position);
    void edtBriChange();
    void trkConChange(int position);
    void edtConChange();
    TBriConSession& BriConSession() const { return static_cast<TBriConSession&>(*Session()); }

    std::function<void()> FApplyDisplayMode;
    int FLastBri = 0;
    int FBriBusy = 0;
};

} // namespace qv
