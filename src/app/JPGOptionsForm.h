#pragma once
// The JPEG options dialog of Save As: picks the quality, then saves the target on OK.
#include <QDialog>
#include <string>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;

namespace qv {

class TFImage;

class TfrmJPGOptions : public QDialog {
    Q_OBJECT

public:
    explicit TfrmJPGOptions(QWidget* parent = nullptr);

    // The image and file name that OK saves; the dialog never owns the image.
    void SetTarget(TFImage* image, const std::string& name);
    // Status of the save made by the last OK (0 or -1); -1 before any.
    int SaveStatus() const { return FSaveStatus; }

    QGroupBox* grpJPEGOptions;
    QSlider* trkQuality;
    QLabel* lblQuality;
    QCheckBox* chkProgressive;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    void trkQualityChange(int position);
    void btnOKClick();

    TFImage* FImage = nullptr;
    std::string FName;
    int FSaveStatus = -1;
};

} // namespace qv
