/*
 * Builds the JPEG dialog in code and writes the target image when OK is clicked. The slider keeps
 * the number beside it current, and OK joins quality and the progressive choice into one flags
 * value for SaveJPEG. SetTarget has to come before the dialog is run, and SaveStatus is read
 * afterwards.
 */
#include "JPGOptionsForm.h"

#include "core/fimage.h"
#include "view/DialogButtons.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace qv {

TfrmJPGOptions::TfrmJPGOptions(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("JPG Options"));

    grpJPEGOptions = new QGroupBox(QStringLiteral("JPEG Options"), this);
    grpJPEGOptions->setObjectName(QStringLiteral("grpJPEGOptions"));
    trkQuality = new QSlider(Qt::Horizontal, grpJPEGOptions);
    trkQuality->setObjectName(QStringLiteral("trkQuality"));
    trkQuality->setRange(1, 100);
    trkQuality->setTickInterval(5);
    trkQuality->setTickPosition(QSlider::TicksBelow);
    trkQuality->setValue(90);
    // Reads the slider, so it must follow setValue to start at 90; the change signal is connected
    // only later.
    lblQuality = new QLabel(QString::number(trkQuality->value()), grpJPEGOptions);
    lblQuality->setObjectName(QStringLiteral("lblQuality"));
    // Room for three digits keeps the slider from changing length between 99 and 100.
    lblQuality->setMinimumWidth(lblQuality->fontMetrics().horizontalAdvance(QStringLiteral("000")));
    chkProgressive = new QCheckBox(QStringLiteral("Save as progressive"), grpJPEGOptions);
    chkProgressive->setObjectName(QStringLiteral("chkProgressive"));

    auto* sliderRow = new QHBoxLayout;
    sliderRow->addWidget(trkQuality, 1);
    sliderRow->addWidget(lblQuality);
    auto* endsRow = new QHBoxLayout;
    endsRow->addWidget(new QLabel(QStringLiteral("Low"), grpJPEGOptions));
    endsRow->addStretch(1);
    endsRow->addWidget(new QLabel(QStringLiteral("Best"), grpJPEGOptions));
    // Leaves out the width of the number and the gap before it, so "Best" ends under the slider's
    // right end.
    endsRow->addSpacing(lblQuality->minimumWidth() + sliderRow->spacing());
    auto* group = new QVBoxLayout(grpJPEGOptions);
    group->addWidget(new QLabel(QStringLiteral("Quality"), grpJPEGOptions));
    group->addLayout(sliderRow);
    group->addLayout(endsRow);
    group->addWidget(chkProgressive);

    const TDialogButtons buttons = MakeDialogButtons(this);
    btnOK = buttons.OK;
    btnCancel = buttons.Cancel;

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grpJPEGOptions);
    layout->addWidget(buttons.Box);

    connect(trkQuality, &QSlider::valueChanged, this, &TfrmJPGOptions::trkQualityChange);
    connect(btnOK, &QPushButton::clicked, this, &TfrmJPGOptions::btnOKClick);
}

void TfrmJPGOptions::SetTarget(TFImage* image, const std::string& name) {
    // Only the pointer is kept: the image must outlive the dialog's use of it.
    FImage = image;
    FName = name;
}

void TfrmJPGOptions::trkQualityChange(int position) {
    lblQuality->setText(QString::number(position));
}

// SaveJPEG hands its quality to FreeImage as the flags value, so the progressive flag rides along
// above the quality bits.
void TfrmJPGOptions::btnOKClick() {
    // Quality reaches 100 at most and so fits in the low seven bits, which the progressive flag
    // does not touch.
    const int flags = trkQuality->value() | (chkProgressive->isChecked() ? JPEG_PROGRESSIVE : 0);
    FSaveStatus = FImage ? FImage->SaveJPEG(FName, flags) : -1;
    // OK closes the dialog as accepted even when the save failed, so the caller has to check
    // SaveStatus too.
    accept();
}

} // namespace qv
