#pragma once
// The Gamma dialog: gamma from 0.1 to 10.1 as a track bar (position / 10) and its spin edit.
#include "AdjustForm.h"
#include "Gamma.h"

class QSlider;

namespace qv {

class TKivSpin;

class TfrmGamma final : public TfrmAdjust {
    Q_OBJECT
public:
    explicit TfrmGamma(IAdjustHost& host, QWidget* parent = nullptr);

    QGroupBox* grpGamma;
    QSlider* trkGamma;
    TKivSpin* edtGamma;

    TGammaParams Params() const;

protected:
    std::unique_ptr<IProcessSession> MakeSession(TDispatcher& dispatcher) override;
    void SendPreviewParams() override;
    bool SendOK() override;
    void ResetControls() override;

private:
    void trkGammaChange(int position);
    void edtGammaChange();
    TGammaSession& GammaSession() const { return static_cast<TGammaSession&>(*Session()); }
};

} // namespace qv
