#pragma once
// The Color Balance dialog: a track bar and spin edit per channel, in percent, for colour
// images.
#include "ColBalance.h"
#include "adjust/AdjustForm.h"
#include "filters/TrackSpin.h"

namespace qv {

class TfrmColBalance final : public TfrmAdjust {
    Q_OBJECT
public:
    explicit TfrmColBalance(IAdjustHost& host, QWidget* parent = nullptr);

    QGroupBox* grpColorBalance;
    TTrackSpin Red;   // trkRed, edtRed
    TTrackSpin Green; // trkGreen, edtGreen
    TTrackSpin Blue;  // trkBlue, edtBlue

    TColBalanceParams Params() const;

protected:
    std::unique_ptr<IProcessSession> MakeSession(TDispatcher& dispatcher) override;
    void SendPreviewParams() override;
    bool SendOK() override;
    void ResetControls() override;

private:
    TColBalanceSession& ColBalanceSession() const {
        return static_cast<TColBalanceSession&>(*Session());
    }
};

} // namespace qv
