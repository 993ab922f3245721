#pragma once
// The Rotate dialog: an angle from -360 to 360 degrees as a track bar and a spin edit (which may
// hold decimals), and the resampling method for angles other than quarter turns. OK rotates the
// current image about its centre and closes.
#include "Rotate.h"
#include "adjust/QtDispatcher.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QPushButton;
class QSlider;

namespace qv {

class IAdjustHost;
class TKivSpin;

class TfrmRotate final : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRotate(IAdjustHost& host, QWidget* parent = nullptr);

    QGroupBox* grpSettings;
    QComboBox* cmbMethod;
    QSlider* trkAngle;
    TKivSpin* edtAngle;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    TRotateParams Params() const;

private:
    void trkAngleChange(int position);
    void edtAngleChange();
    void btnOKClick();

    IAdjustHost& FHost;
    TQtDispatcher FDispatcher{this};
};

} // namespace qv
