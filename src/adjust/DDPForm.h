#pragma once
// The Digital Development Process dialog: the mid-level as a track bar and its spin edit, the edge
// enhancement (the blur's window), and "Working..." while the preview recomputes the blur.
#include "AdjustForm.h"
#include "DDP.h"

class QComboBox;
class QLabel;
class QSlider;

namespace qv {

class TKivSpin;

class TfrmDDP final : public TfrmAdjust {
    Q_OBJECT
public:
    explicit TfrmDDP(IAdjustHost& host, QWidget* parent = nullptr);

    QGroupBox* grpDDP;
    QSlider* trkMidLevel;
    TKivSpin* edtMidLevel;
    QComboBox* cmbEdge;
    QLabel* lblWorking;

    TDDPParams Params() const;

protected:
    std::unique_ptr<IProcessSession> MakeSession(TDispatcher& dispatcher) override;
    void SetUpForImage() override;
    void SendPreviewParams() override;
    bool SendOK() override;
    void ResetControls() override;

private:
    void trkMidLevelChange(int position);
    void edtMidLevelChange();
    TDDPSession& DDPSession() const { return static_cast<TDDPSession&>(*Session()); }
    // The track bar follows the spin edit without rounding the value typed.
    bool FFromEdit = false;
    // The scale of the image the dialog was shown on, kept: once OK has developed the image, its
    // new data maximum is no longer the scale that was used.
    float FScale = 0;
};

} // namespace qv
