#pragma once
// The base of the EXIF and IPTC views: the image's metadata they show while open, the "Keep the
// original date and time" check and the Update button, which writes the edited fields into the
// image's file. A failed write shows its reason and leaves the file as it was.
#include <QDialog>
#include <string>

class QCheckBox;
class QPushButton;

namespace qv {

class IMessageSink;
class TimgData;

class TMetadataEditForm : public QDialog {
    Q_OBJECT
public:
    QCheckBox* chkKeepDate;
    QPushButton* btnUpdate;

protected:
    TMetadataEditForm(IMessageSink& messages, QWidget* parent);

    // The view shows data from now until it is hidden; Update writes into the file name. Both
    // must outlive the showing.
    void Bind(TimgData& data, const std::string& name);
    // Writes the edited fields into the file: false with the reason.
    virtual bool WriteEdits(TimgData& data, const std::string& name, bool keepDate,
                            std::string& reason) = 0;
    void hideEvent(QHideEvent* event) override;

private:
    void btnUpdateClick();

    IMessageSink& FMessages;
    TimgData* FData = nullptr;
    std::string FName;
};

} // namespace qv
