/*
 * Builds the TIFF options dialog and performs the save itself when OK is clicked. The caller sets
 * the target with SetTarget, shows the dialog, and reads SaveStatus after it was accepted. The
 * combo box's index goes straight to SaveTIFF.
 */
#include "TIFFOptionsForm.h"

#include "core/fimage.h"
#include "view/DialogButtons.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

TfrmTIFFOptions::TfrmTIFFOptions(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("TIFF Options"));

    grpTIFFOptions = new QGroupBox(QStringLiteral("TIFF Options"), this);
    grpTIFFOptions->setObjectName(QStringLiteral("grpTIFFOptions"));
    cmbCompression = new QComboBox(grpTIFFOptions);
    cmbCompression->setObjectName(QStringLiteral("cmbCompression"));
    // The order is the compression index that SaveTIFF takes.
    cmbCompression->addItems({QStringLiteral("No Compression"), QStringLiteral("Deflate"),
                              QStringLiteral("Adobe Deflate"), QStringLiteral("Packbits"),
                              QStringLiteral("CCITTFax3"), QStringLiteral("CCITTFax4")});
    auto* group = new QFormLayout(grpTIFFOptions);
    group->addRow(QStringLiteral("Compression"), cmbCompression);

    const TDialogButtons buttons = MakeDialogButtons(this);
    btnOK = buttons.OK;
    btnCancel = buttons.Cancel;

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grpTIFFOptions);
    layout->addWidget(buttons.Box);

    connect(btnOK, &QPushButton::clicked, this, &TfrmTIFFOptions::btnOKClick);
}

// Keeps the bare pointer, so the image must outlive the OK click.
void TfrmTIFFOptions::SetTarget(TFImage* image, const std::string& name) {
    FImage = image;
    FName = name;
}

void TfrmTIFFOptions::showEvent(QShowEvent* event) {
    // The choice isn't remembered: each showing starts at "No Compression".
    cmbCompression->setCurrentIndex(0);
    QDialog::showEvent(event);
}

void TfrmTIFFOptions::btnOKClick() {
    // Without an image the status is -1. The dialog is accepted even when the save fails, so
    // acceptance alone doesn't mean a file was written.
    FSaveStatus = FImage ? FImage->SaveTIFF(FName, cmbCompression->currentIndex()) : -1;
    accept();
}

} // namespace qv
