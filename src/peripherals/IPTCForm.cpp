/*
 * Lets the user view and edit the IPTC fields of an image on five tabs. One table pairs each
 * control with its tag, and both loading and writing walk that table, so the two directions cannot
 * drift apart; only the date is handled separately, because one tag is spread over three boxes.
 * LoadIptcView must come first, as it binds the data and the file name in the base form.
 * WriteEdits then gathers the texts and passes them to the metadata object.
 */
#include "IPTCForm.h"

#include "core/ImgData.h"
#include "view/DialogButtons.h"
#include "view/HelpViewer.h"
#include "view/SystemFont.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qv {
namespace {

// Kept out of the field table because its value has to be split on loading and joined on writing;
// both places use this one name.
constexpr const char* DateTag = "DateCreated";

// The cast relies on the page having a QFormLayout, which AddPage gives it. Each call adds a row
// at the bottom, so the order of the calls is the order on the tab.
template <class T> T* AddField(QWidget* page, const char* name, const char* label) {
    auto* control = new T(page);
    control->setObjectName(QString::fromLatin1(name));
    static_cast<QFormLayout*>(page->layout())->addRow(QString::fromLatin1(label), control);
    return control;
}

QLineEdit* DatePart(QWidget* page, const char* name, int length) {
    auto* edit = new QLineEdit(page);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(length);
    // Room for two digits more than the limit leaves space for the frame and cursor: the year box
    // is six zeros wide, month and day four.
    edit->setFixedWidth(
        edit->fontMetrics().horizontalAdvance(QString(length + 2, QLatin1Char('0'))));
    return edit;
}

} // namespace

TfrmIPTC::TfrmIPTC(IMessageSink& messages, QWidget* parent)
    : TMetadataEditForm(messages, parent) {
    setObjectName(QStringLiteral("frmIPTC"));
    setWindowTitle(QStringLiteral("IPTC Data"));
    ApplySystemFont(this);
    InstallHelpContext(this, IPTCHelpContext);
    resize(417, 505);
    // Must exist before the first AddPage, which uses it as parent and adds the tab to it.
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    QWidget* page = AddPage("Caption");
    edtCopyright = AddField<QLineEdit>(page, "edtCopyright", "Copyright");
    memCaption = AddField<QPlainTextEdit>(page, "memCaption", "Caption");
    edtCaptionWriter = AddField<QLineEdit>(page, "edtCaptionWriter", "Caption writer");
    edtHeadline = AddField<QLineEdit>(page, "edtHeadline", "Headline");
    edtSpecialInstructions =
        AddField<QLineEdit>(page, "edtSpecialInstructions", "Special instructions");
    page = AddPage("Keywords");
    memKeywords = AddField<QPlainTextEdit>(page, "memKeywords", "Keywords");
    page = AddPage("Categories");
    edtCategory = AddField<QLineEdit>(page, "edtCategory", "Category");
    memSupCategories =
        AddField<QPlainTextEdit>(page, "memSupCategories", "Supplemental catagories");
    edtUrgency = AddField<QLineEdit>(page, "edtUrgency", "Urgency");
    page = AddPage("Credits");
    edtByline = AddField<QLineEdit>(page, "edtByline", "Byline");
    edtBylineTitle = AddField<QLineEdit>(page, "edtBylineTitle", "Byline title");
    edtCredits = AddField<QLineEdit>(page, "edtCredits", "Credits");
    edtSource = AddField<QLineEdit>(page, "edtSource", "Source");
    page = AddPage("Origin");
    edtObjectName = AddField<QLineEdit>(page, "edtObjectName", "Object name");
    // Called between two AddField calls so that the date row sits under the object name and above
    // the city.
    CreateDate(page);
    edtCity = AddField<QLineEdit>(page, "edtCity", "City");
    edtState = AddField<QLineEdit>(page, "edtState", "State / Province");
    edtCountry = AddField<QLineEdit>(page, "edtCountry", "Country");
    edtOTR = AddField<QLineEdit>(page, "edtOTR", "Original transmission reference");

    // Filled only after all the controls exist, since it copies their pointers. A control left out
    // of this table would be neither cleared, loaded nor written. The tags differ from the labels
    // in places: "Credits" goes with "ImageCredit" and "Country" with "LocationName".
    FFields = {
        {edtCopyright, "Copyright"},
        {memCaption, "ImageCaption"},
        {edtCaptionWriter, "ImageCaptionWriter"},
        {edtHeadline, "ImageHeadline"},
        {edtSpecialInstructions, "SpecialInstru"},
        {memKeywords, "Keywords"},
        {edtCategory, "Category"},
        {memSupCategories, "SuppCategory"},
        {edtUrgency, "Urgency"},
        {edtByline, "Byline"},
        {edtBylineTitle, "BylineTitle"},
        {edtCredits, "ImageCredit"},
        {edtSource, "Source"},
        {edtObjectName, "ObjectName"},
        {edtCity, "City"},
        {edtState, "State"},
        {edtCountry, "LocationName"},
        {edtOTR, "TransmissionRef"},
    };

    const TDialogButtons buttons = MakeDialogButtons(this, false);
    btnOK = buttons.OK;
    // The Update button and the keep-date box below come from the base form; this constructor only
    // places them.
    buttons.Box->addButton(btnUpdate, QDialogButtonBox::ActionRole);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addWidget(chkKeepDate);
    layout->addWidget(buttons.Box);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
}

QWidget* TfrmIPTC::AddPage(const char* caption) {
    auto* page = new QWidget(PageControl1);
    // Constructing the layout with the page as parent installs it there, which is why the pointer
    // is not kept. AddField and CreateDate fetch it back through page->layout().
    new QFormLayout(page);
    PageControl1->addTab(page, QString::fromLatin1(caption));
    return page;
}

void TfrmIPTC::CreateDate(QWidget* page) {
    edtYear = DatePart(page, "edtYear", 4);
    edtMonth = DatePart(page, "edtMonth", 2);
    edtDay = DatePart(page, "edtDay", 2);
    auto* row = new QHBoxLayout;
    row->addWidget(edtYear);
    row->addWidget(edtMonth);
    row->addWidget(edtDay);
    // The stretch keeps the three boxes together at the left of the row.
    row->addStretch(1);
    static_cast<QFormLayout*>(page->layout())
        ->addRow(QStringLiteral("Date created (YYYY MM DD)"), row);
}

QString TfrmIPTC::FieldText(const TField& field) const {
    // qobject_cast gives null for a line edit, which leads to the second return. The table holds
    // just these two control types; a third would need its own branch here and in SetFieldText.
    if (auto* memo = qobject_cast<QPlainTextEdit*>(field.Control)) return memo->toPlainText();
    return static_cast<QLineEdit*>(field.Control)->text();
}

void TfrmIPTC::SetFieldText(const TField& field, const QString& text) {
    if (auto* memo = qobject_cast<QPlainTextEdit*>(field.Control))
        memo->setPlainText(text);
    else
        static_cast<QLineEdit*>(field.Control)->setText(text);
}

void TfrmIPTC::LoadIptcView(TimgData& data, const std::string& name) {
    Bind(data, name);
    // Everything is emptied before the check for IPTC data, so an image without any shows blank
    // fields and not those of the previous image.
    for (const TField& field : FFields)
        SetFieldText(field, {});
    for (QLineEdit* edit : {edtYear, edtMonth, edtDay})
        edit->clear();
    if (!data.HasIptc()) return;
    for (const TField& field : FFields) {
        QString text = QString::fromStdString(data.Iptc(field.Tag));
        // The pair has to go before the lone carriage return. In the other order "a", CR, LF, "b"
        // would become two line breaks and show an empty line between them.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        SetFieldText(field, text);
    }
    // Stored as YYYYMMDD.
    const QString date = QString::fromStdString(data.Iptc(DateTag));
    // The text is cut at offsets 0, 4 and 6. Asking mid for a part past the end gives an empty
    // string, so a value of only four digits fills the year and leaves month and day blank.
    edtYear->setText(date.mid(0, 4));
    edtMonth->setText(date.mid(4, 2));
    edtDay->setText(date.mid(6, 2));
}

bool TfrmIPTC::WriteEdits(TimgData& data, const std::string& name, bool keepDate,
                          std::string& reason) {
    TIptcValues values;
    // Every tag of the table is passed on, also one whose field is empty, and not just those the
    // user changed. The texts go out as UTF-8, the encoding LoadIptcView reads them in.
    for (const TField& field : FFields)
        values.emplace_back(field.Tag, FieldText(field).toStdString());
    // Joined in the order in which loading splits them; three empty boxes give an empty value.
    values.emplace_back(DateTag,
                        (edtYear->text() + edtMonth->text() + edtDay->text()).toStdString());
    // The result and the reason for a failure come straight from the metadata object.
    return data.UpdateIptc(name, values, keepDate, reason);
}

} // namespace qv
