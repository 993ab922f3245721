#pragma once
// The FFT Filter dialog: the filter type (ideal or Butterworth, lowpass or highpass), its
// strength, the highpass forms' high-frequency emphasis and the Butterworth forms' order. The
// order is enabled only for the Butterworth forms, the emphasis only for the highpass ones. Each
// change previews the whole image again (a change made meanwhile abandons the pass under way).
#include "FrequencyCommand.h"
#include "TrackSpin.h"
#include "adjust/AdjustForm.h"

class QRadioButton;

namespace qv {

class TfrmFFTFilter final : public TfrmAdjust {
    Q_OBJECT
public:
    explicit TfrmFFTFilter(IAdjustHost& host, QWidget* parent = nullptr);

    QGroupBox* grpFilterType;
    // In the order of the group: ideal lowpass, Butterworth lowpass, ideal highpass, Butterworth
    // highpass.
    QRadioButton* radType[4];
    QGroupBox* grpFilterSettings;
    TTrackSpin Size;
    TTrackSpin HFE;
    TTrackSpin Order;

    TFFTFilterParams Params() const;

protected:
    std::unique_ptr<IProcessSession> MakeSession(TDispatcher& dispatcher) override;
    void SendPreviewParams() override;
    bool SendOK() override;
    void ResetControls() override;

private:
    void ApplyEnabling();
    TFFTFilterSession& FilterSession() const { return static_cast<TFFTFilterSession&>(*Session()); }
};

} // namespace qv
