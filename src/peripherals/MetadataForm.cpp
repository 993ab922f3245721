/*
 * Builds a dialog of two pages, a tag table and an editable comment, and fills it from an image's
 * metadata. LoadExifView binds the image through the base class and then replaces the content of
 * both pages. A click on Update comes back from the base class through WriteEdits, which hands the
 * edited text to the metadata object to store.
 */
#include "MetadataForm.h"

#include "core/ImgData.h"
#include "view/DialogButtons.h"
#include "view/HelpViewer.h"
#include "view/SystemFont.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qv {

TfrmMetaData::TfrmMetaData(IMessageSink& messages, QWidget* parent)
    : TMetadataEditForm(messages, parent) {
    setObjectName(QStringLiteral("frmMetaData"));
    setWindowTitle(QStringLiteral("EXIF Data"));
    ApplySystemFont(this);
    InstallHelpContext(this, MetaDataHelpContext);
    resize(481, 529);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    lstData = new QTreeWidget(PageControl1);
    lstData->setObjectName(QStringLiteral("lstData"));
    lstData->setHeaderLabels({QStringLiteral("EXIF Tag"), QStringLiteral("Data")});
    lstData->setColumnWidth(0, 150);
    lstData->setColumnWidth(1, 240);
    lstData->setRootIsDecorated(false);
    lstData->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Rows must stay in the order AddRow appends them: the maker row separates the two groups by
    // its position alone.
    lstData->setSortingEnabled(false);
    PageControl1->addTab(lstData, QStringLiteral("EXIF Data"));

    auto* commentPage = new QWidget(PageControl1);
    memComments = new QPlainTextEdit(commentPage);
    memComments->setObjectName(QStringLiteral("memComments"));
    memComments->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* commentRow = new QHBoxLayout;
    // The base constructor made the check and the button as children of the dialog; joining this
    // page's layout moves them onto the comment page.
    commentRow->addWidget(chkKeepDate, 1);
    commentRow->addWidget(btnUpdate);
    auto* commentLayout = new QVBoxLayout(commentPage);
    commentLayout->addWidget(memComments, 1);
    commentLayout->addLayout(commentRow);
    PageControl1->addTab(commentPage, QStringLiteral("EXIF Comment"));

    const TDialogButtons buttons = MakeDialogButtons(this, false);
    btnOK = buttons.OK;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addWidget(buttons.Box);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmMetaData::AddRow(const std::string& caption, const std::string& data) {
    // Constructing the item with the tree as parent appends it and gives the tree ownership, so
    // clear() deletes it.
    new QTreeWidgetItem(lstData, {QString::fromStdString(caption), QString::fromStdString(data)});
}

void TfrmMetaData::LoadExifView(TimgData& data, const std::string& name) {
    Bind(data, name);
    // Both pages are emptied before the EXIF test, or an image without EXIF would show the
    // previous image's tags.
    lstData->clear();
    memComments->clear();
    // Without EXIF the view stays empty, whatever else the file holds.
    if (!data.HasExif()) return;
    for (const TExifEntry& e : data.ExifTags(TExifPass::Standard))
        AddRow(e.Description, e.Data);
    AddRow({}, {});
    AddRow(MakerSpecificRow, {});
    AddRow({}, {});
    for (const TExifEntry& e : data.ExifTags(TExifPass::MakerSpecific))
        AddRow(e.Description, e.Data);
    if (data.HasComment()) memComments->setPlainText(QString::fromStdString(data.Comment()));
}

bool TfrmMetaData::WriteEdits(TimgData& data, const std::string& name, bool keepDate,
                              std::string& reason) {
    // toStdString gives UTF-8, the same encoding LoadExifView assumes when it shows the comment.
    return data.UpdateComment(name, memComments->toPlainText().toStdString(), keepDate, reason);
}

} // namespace qv
