#pragma once
// The Homomorphic Filter dialog: the strength (the cutoff, in pixels of the padded spectrum) and,
// for colour images, whether red, green and blue are filtered each or the luminance alone. Each
// change previews the whole image again.
#include "FrequencyCommand.h"
#include "TrackSpin.h"
#include "adjust/AdjustForm.h"

class QRadioButton;

namespace qv {

class TfrmHomomorphicFilter final : public TfrmAdjust {
    Q_OBJECT
public:
    explicit TfrmHomomorphicFilter(IAdjustHost& host, QWidget* parent = nullptr);

    QGroupBox* grpColorType;
    QRadioButton* radRGB;
    QRadioButton* radLuminance;
    QGroupBox* grpSettings;
    TTrackSpin Radius;

    THomFilterParams Params() const;

protected:
    std::unique_ptr<IProcessSession> MakeSession(TDispatcher& dispatcher) override;
    void SetUpForImage() override;
    void SendPreviewParams() override;
    bool SendOK() override;
    void ResetControls() override;

private:
    THomFilterSession& FilterSession() const { return static_cast<THomFilterSession&>(*Session()); }
};

} // namespace qv
