#pragma once
// The Adaptive DW-MTM Filter dialog: the expected noise standard deviation, whose range follows
// the image (half the data maximum for grey, half the channel range for colour), and the band's
// threshold in units of it. A grey image of one value is left as it is, and the status bar says so.
#include "DWMTMCommand.h"
#include "TrackSpin.h"
#include "adjust/AdjustForm.h"

namespace qv {

class TfrmAdaptiveFilter final : public TfrmAdjust {
    Q_OBJECT
public:
    explicit TfrmAdaptiveFilter(IAdjustHost& host, QWidget* parent = nullptr);

    QGroupBox* grpSettings;
    TTrackSpin StdDev;
    TTrackSpin Threshold;

    TDWMTMParams Params() const;

protected:
    std::unique_ptr<IProcessSession> MakeSession(TDispatcher& dispatcher) override;
    void SetUpForImage() override;
    void SendPreviewParams() override;
    bool SendOK() override;
    void ResetControls() override;

private:
    TDWMTMSession& FilterSession() const { return static_cast<TDWMTMSession&>(*Session()); }
    // Where the standard deviation starts for the image shown: a quarter of its range.
    int FStartStdDev = 0;
};

} // namespace qv
