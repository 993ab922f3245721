#pragma once
// The Curves dialog: the channel whose curve is edited, the curve editor and its hint. Every
// showing starts all four curves as the identity on the master curve.
#include "Curves.h"
#include "adjust/AdjustForm.h"

class QComboBox;
class QLabel;

namespace qv {

class TCurveCanvas;

class TfrmCurves final : public TfrmAdjust {
    Q_OBJECT
public:
    explicit TfrmCurves(IAdjustHost& host, QWidget* parent = nullptr);

    QGroupBox* grpTransferMap;
    QComboBox* cmbChannel;
    TCurveCanvas* Image1;
    QLabel* StaticText1;

    const TCurveEditor& Editor() const { return FEditor; }
    TCurvesParams Params() const { return CurvesParamsOf(FEditor); }

protected:
    std::unique_ptr<IProcessSession> MakeSession(TDispatcher& dispatcher) override;
    void SetUpForImage() override;
    void SendPreviewParams() override;
    bool SendOK() override;
    void ResetControls() override;

private:
    void cmbChannelChange(int index);
    TCurvesSession& CurvesSession() const { return static_cast<TCurvesSession&>(*Session()); }

    TCurveEditor FEditor;
};

} // namespace qv
