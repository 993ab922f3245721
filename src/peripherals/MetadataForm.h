#pragma once
// TfrmMetaData: the modal EXIF view of the current image: every EXIF tag with its value (the
// camera maker's own tags after a separating row), and the JPEG comment, which Update writes into
// the image's file.
#include "MetadataEditForm.h"

#include <string>

class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace qv {

constexpr int MetaDataHelpContext = 460;
inline constexpr const char* MakerSpecificRow = "--- Maker Specific Data ---";

class TfrmMetaData : public TMetadataEditForm {
    Q_OBJECT
public:
    explicit TfrmMetaData(IMessageSink& messages, QWidget* parent = nullptr);

    // Fills the view from the image's metadata; Update writes the comment into the file name.
    // Both must outlive the showing.
    void LoadExifView(TimgData& data, const std::string& name);

    QTabWidget* PageControl1;
    QTreeWidget* lstData;
    QPlainTextEdit* memComments;
    QPushButton* btnOK;

protected:
    bool WriteEdits(TimgData& data, const std::string& name, bool keepDate,
                    std::string& reason) override;

private:
    void AddRow(const std::string& caption, const std::string& data);
};

} // namespace qv
