#pragma once
// The Resize dialog: a kernel and a target size (by percentage, by a common size or absolute, with
// the aspect ratio kept on request). OK resizes the current image and closes.
#include "Resize.h"
#include "adjust/QtDispatcher.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace qv {

class IAdjustHost;
class TKivSpin;

class TfrmResize final : public QDialog {
    Q_OBJECT
public:
    explicit TfrmResize(IAdjustHost& host, QWidget* parent = nullptr);

    QGroupBox* grpSettings;
    QComboBox* cmbMethod;
    QRadioButton* radPercentage;
    TKivSpin* edtPercent;
    QRadioButton* radCommonSize;
    QComboBox* cmbCommon;
    QRadioButton* radSize;
    TKivSpin* edtWidth;
    TKivSpin* edtHeight;
    QCheckBox* chkAspectRatio;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    // The target size and kernel the controls give for the current image.
    TResizeParams Params() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void btnOKClick();
    void edtWidthChange();
    void edtHeightChange();
    void chkAspectRatioClick();
    void EnableChoice();
    float Ratio() const;

    IAdjustHost& FHost;
    TQtDispatcher FDispatcher{this};
    QLabel* FPercentLabel;
    QList<QWidget*> FSizeControls;
    bool FUpdating = false;
    // The image's size as the dialog showed, which a percentage scales: still the size that was
    // resized when OK's line is recorded after the run.
    TResizeParams FStart;
};

} // namespace qv
