#pragma once
// The Unsharp Mask dialog: the blur radius and the sharpening amount. The preview keeps its blur
// while only the amount changes; while a new radius is being blurred the dialog and the radius'
// bar show the busy cursor.
#include "TrackSpin.h"
#include "UnsharpCommand.h"
#include "adjust/AdjustForm.h"

class QTimer;

namespace qv {

class TfrmUnsharpMask final : public TfrmAdjust {
    Q_OBJECT
public:
    explicit TfrmUnsharpMask(IAdjustHost& host, QWidget* parent = nullptr);

    QGroupBox* grpSettings;
    TTrackSpin Blur;
    TTrackSpin Sharpen;

    TUnsharpParams Params() const;
    // True while the preview computes the blur of a new radius.
    bool Blurring() const;

public slots:
    void done(int result) override;

protected:
    std::unique_ptr<IProcessSession> MakeSession(TDispatcher& dispatcher) override;
    void SendPreviewParams() override;
    bool SendOK() override;
    void ResetControls() override;

private:
    void ShowBusy(bool busy);
    // Ends the busy cursor once the preview holds a blur for the radius now chosen.
    void CheckBlurDone();
    TUnsharpSession& UnsharpSession() const { return static_cast<TUnsharpSession&>(*Session()); }
    QTimer* FBlurWatch;
    int FBlurredRadius = -1;
};

} // namespace qv
