#pragma once
// The Calibrate dialog: a dark, a bias and a flat-field frame, each with its check box, file name
// and "Browse..." button. OK loads the checked frames, calibrates the current grey image on a
// worker thread (Cancel stops it, the image then unchanged) and closes; a frame that does not fit
// keeps the dialog open. The calibration records an undo state, so Edit > Undo gives the image
// back. Made once at program start; the controls keep their values between showings.
#include "Calibrate.h"
#include "adjust/QtDispatcher.h"

#include <QDialog>
#include <atomic>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace qv {

class IAdjustHost;

class TfrmCalibrate final : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCalibrate(IAdjustHost& host, QWidget* parent = nullptr);

    QGroupBox* grpDark;
    QCheckBox* chkDark;
    QLineEdit* edtDark;
    QPushButton* btnDark;
    QGroupBox* grpBias;
    QCheckBox* chkBias;
    QLineEdit* edtBias;
    QPushButton* btnBias;
    QGroupBox* grpFlat;
    QCheckBox* chkFlat;
    QLineEdit* edtFlat;
    QPushButton* btnFlat;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    TCalibrateParams Params() const;
    bool Running() const { return FRunning; }

protected:
    void reject() override;

private:
    void Browse(QLineEdit* edit);
    void EnableGroups();
    void btnOKClick();

    IAdjustHost& FHost;
    TQtDispatcher FDispatcher{this};
    std::atomic<bool> FCancel{false};
    bool FRunning = false;
};

} // namespace qv
