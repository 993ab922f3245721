#pragma once
// The TIFF options dialog of Save As: picks the compression, then saves the target on OK.
#include <QDialog>
#include <string>

class QComboBox;
class QGroupBox;
class QPushButton;

namespace qv {

class TFImage;

class TfrmTIFFOptions : public QDialog {
    Q_OBJECT

public:
    explicit TfrmTIFFOptions(QWidget* parent = nullptr);

    // The image and file name that OK saves; the dialog never owns the image.
    void SetTarget(TFImage* image, const std::string& name);
    // Status of the save made by the last OK (0 or -1); -1 before any.
    int SaveStatus() const { return FSaveStatus; }

    QGroupBox* grpTIFFOptions;
    QComboBox* cmbCompression;
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void btnOKClick();

    TFImage* FImage = nullptr;
    std::string FName;
    int FSaveStatus = -1;
};

} // namespace qv
