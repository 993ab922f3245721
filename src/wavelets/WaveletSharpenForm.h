#pragma once
// The Wavelet Sharpen dialog: five weights, one per detail size, recombining the layers that
// TfrmPreCalc decomposes when the dialog opens; each change previews the recombination live.
#include "WaveletCommand.h"
#include "adjust/AdjustForm.h"
#include "filters/TrackSpin.h"

#include <atomic>

class QLabel;
class QProgressBar;

namespace qv {

// "Calculating": the decomposition's progress, one step per level, and Cancel.
class TfrmPreCalc final : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPreCalc(QWidget* parent);

    QLabel* lblMessage;
    QProgressBar* prgProgress;
    QPushButton* btnCancel;

    // Decomposes while the dialog is shown, serving its events; false when cancelled.
    bool Run(TWaveletDecomposition& decomposition);

private:
    std::atomic<bool> FCancel{false};
};

class TfrmWaveletSharpen final : public TfrmAdjust {
    Q_OBJECT
public:
    explicit TfrmWaveletSharpen(IAdjustHost& host, QWidget* parent = nullptr);

    QGroupBox* grpSettings;
    TTrackSpin Scale[WaveletLevels];

    TWaveletParams Params() const;

public slots:
    // The layers go with the session: the dialog stays made between showings.
    void done(int result) override;

protected:
    std::unique_ptr<IProcessSession> MakeSession(TDispatcher& dispatcher) override;
    void SetUpForImage() override;
    void SendPreviewParams() override;
    bool SendOK() override;
    void ResetControls() override;

private:
    TWaveletSession& WaveletSession() const { return static_cast<TWaveletSession&>(*Session()); }
    std::shared_ptr<const TWaveletLayers> FLayers;
};

} // namespace qv
