/*
 * Shows a FITS header as a read-only list, one item for each card. The constructor builds the list
 * and its OK button once; ShowHeader can then be called again for another image, since it replaces
 * the items.
 */
#include "FITSHeaderForm.h"

#include "view/DialogButtons.h"
#include "view/HelpViewer.h"
#include "view/SystemFont.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

// Courier New at 11 pixels where the desktop has it or a stand-in for it; otherwise the desktop's
// own fixed-pitch face at that size.
static QFont HeaderFont() {
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(11);
    // QFontInfo describes the font actually matched, not the one asked for, so a proportional
    // substitute is noticed here and the fallback is taken.
    if (QFontInfo(font).fixedPitch()) return font;
    font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(11);
    return font;
}

TfrmFITSHeader::TfrmFITSHeader(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmFITSHeader"));
    setWindowTitle(QStringLiteral("FITS Header"));
    ApplySystemFont(this);
    InstallHelpContext(this, FITSHeaderHelpContext);
    resize(617, 440);

    lstHeader = new QListWidget(this);
    lstHeader->setObjectName(QStringLiteral("lstHeader"));
    lstHeader->setFont(HeaderFont());
    // The list may then measure one item and use its size for all, which holds because ShowHeader
    // gives every item the same height hint.
    lstHeader->setUniformItemSizes(true);
    const TDialogButtons buttons = MakeDialogButtons(this, false);
    btnOK = buttons.OK;

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lstHeader, 1);
    layout->addWidget(buttons.Box);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmFITSHeader::ShowHeader(const TFITSHeader& header) {
    lstHeader->clear();
    for (const std::string& line : header) {
        // Passing the list to the constructor appends the item and makes the list its owner, so
        // the next clear deletes it. Latin-1 turns each byte into exactly one character, which
        // keeps the card columns in step.
        auto* item = new QListWidgetItem(QString::fromLatin1(line.data(), line.size()), lstHeader);
        item->setSizeHint(QSize(0, 14));
    }
}

} // namespace qv
