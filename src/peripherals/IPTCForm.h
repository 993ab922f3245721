#pragma once
// TfrmIPTC: the modal IPTC view and editor of the current image: caption, keywords, categories,
// credits and origin on five tabs; Update writes them into the image's file.
#include "MetadataEditForm.h"

#include <string>
#include <utility>
#include <vector>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace qv {

constexpr int IPTCHelpContext = 470;

class TfrmIPTC : public TMetadataEditForm {
    Q_OBJECT
public:
    explicit TfrmIPTC(IMessageSink& messages, QWidget* parent = nullptr);

    // Fills the view from the image's metadata; Update writes the fields into the file name.
    // Both must outlive the showing.
    void LoadIptcView(TimgData& data, const std::string& name);

    QTabWidget* PageControl1;
    QLineEdit* edtCopyright;
    QPlainTextEdit* memCaption;
    QLineEdit* edtCaptionWriter;
    QLineEdit* edtHeadline;
    QLineEdit* edtSpecialInstructions;
    QPlainTextEdit* memKeywords;
    QLineEdit* edtCategory;
    QPlainTextEdit* memSupCategories;
    QLineEdit* edtUrgency;
    QLineEdit* edtByline;
    QLineEdit* edtBylineTitle;
    QLineEdit* edtCredits;
    QLineEdit* edtSource;
    QLineEdit* edtObjectName;
    QLineEdit* edtYear;
    QLineEdit* edtMonth;
    QLineEdit* edtDay;
    QLineEdit* edtCity;
    QLineEdit* edtState;
    QLineEdit* edtCountry;
    QLineEdit* edtOTR;
    QPushButton* btnOK;

protected:
    bool WriteEdits(TimgData& data, const std::string& name, bool keepDate,
                    std::string& reason) override;

private:
    // A field's control (an edit or a memo) and its tag name; the date is apart.
    struct TField {
        QWidget* Control;
        const char* Tag;
    };
    QWidget* AddPage(const char* caption);
    void CreateDate(QWidget* page);
    QString FieldText(const TField& field) const;
    void SetFieldText(const TField& field, const QString& text);

    std::vector<TField> FFields;
};

} // namespace qv
