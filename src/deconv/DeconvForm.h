#pragma once
// The three deconvolution dialogs: one layout (the PSF model and its size, the Moffat wing
// adjustment enabled only for Moffat, the iteration count, the preview block with its result
// beside the unprocessed one, a status line and progress) and one runner (DeconvSession.h); they
// differ in caption, help page, method and a few ranges, and Lucy-Richardson adds "Aggressive".
// The preview block is dragged with the left mouse button on the preview picture.
#include "DeconvSession.h"
#include "adjust/QtDispatcher.h"
#include "filters/TrackSpin.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace qv {

// What sets one deconvolution dialog apart.
struct TDeconvFormSetup {
    TDeconvMethod Method;
    const char* Caption;
    int HelpContext;
    int SigmaTrackMin; // the starting values are the method's DeconvDefaults
    int IterationsTrackMin;
    int IterationsTrackMax;
    int IterationsTick;
    bool Aggressive; // the "Aggressive" check box is offered
};

class TfrmDeconvolution : public QDialog {
    Q_OBJECT
public:
    TfrmDeconvolution(IAdjustHost& host, QWidget* parent, const TDeconvFormSetup& setup);
    ~TfrmDeconvolution() override;

    QGroupBox* grpPSF;
    QRadioButton* radPSF[4]; // Gaussian, Exponential, Cauchy, Moffat
    TTrackSpin Sigma;
    TTrackSpin Kurtosis;
    TTrackSpin Iterations;
    QCheckBox* chkAggressive = nullptr;
    QLabel* Image1; // the preview block and the preview's result
    QLabel* Image2; // the PSF icon
    QLabel* Image3; // the unprocessed block
    QPushButton* btnPreview;
    QLabel* lblStatus;
    QProgressBar* ProgressBar;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    TDeconvParams Params() const;
    TDeconvSession* Session() const { return FSession.get(); }

public slots:
    void done(int result) override;
    void reject() override;

protected:
    // The iteration ranges that follow "Aggressive" (Lucy-Richardson).
    void chkAggressiveClick();
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void grpPSFClick();
    void DrawIcon();
    void ShowBlock();
    void ShowPreviewResult();
    void btnPreviewClick();
    void btnOKClick();
    void btnCancelClick();
    void SessionChanged();

    IAdjustHost& FHost;
    TDeconvFormSetup FSetup;
    TQtDispatcher FDispatcher{this};
    std::unique_ptr<TDeconvSession> FSession;
};

class TfrmLucyRichardson final : public TfrmDeconvolution {
    Q_OBJECT
public:
    explicit TfrmLucyRichardson(IAdjustHost& host, QWidget* parent = nullptr);
};

class TfrmVanCittert final : public TfrmDeconvolution {
    Q_OBJECT
public:
    explicit TfrmVanCittert(IAdjustHost& host, QWidget* parent = nullptr);
};

class TfrmMaximumEntropy final : public TfrmDeconvolution {
    Q_OBJECT
public:
    explicit TfrmMaximumEntropy(IAdjustHost& host, QWidget* parent = nullptr);
};

} // namespace qv
