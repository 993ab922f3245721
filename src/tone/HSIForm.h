#pragma once
// The Hue, Saturation and Lightness dialog: three track bars with their spin edits (whole
// degrees and percent), for colour images.
#include "HSI.h"
#include "adjust/AdjustForm.h"
#include "filters/TrackSpin.h"

namespace qv {

class TfrmHSI final : public TfrmAdjust {
    Q_OBJECT
public:
    explicit TfrmHSI(IAdjustHost& host, QWidget* parent = nullptr);

    QGroupBox* grpHSI;
    TTrackSpin Hue;        // trkHue, edtHue
    TTrackSpin Saturation; // trkSaturation, edtSaturation
    TTrackSpin Intensity;  // trkIntensity, edtIntensity

    THSIParams Params() const;

protected:
    std::unique_ptr<IProcessSession> MakeSession(TDispatcher& dispatcher) override;
    void SendPreviewParams() override;
    bool SendOK() override;
    void ResetControls() override;

private:
    THSISession& HSISession() const { return static_cast<THSISession&>(*Session()); }
};

} // namespace qv
