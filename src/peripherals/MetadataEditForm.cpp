/*
 * Keeps a pointer to the metadata on view between Bind and hiding, and routes a click on Update to
 * the derived view's WriteEdits with the state of the date check; when that returns false, the
 * reason is shown.
 */
#include "MetadataEditForm.h"

#include "core/errors.h"

#include <QCheckBox>
#include <QPushButton>

namespace qv {

TMetadataEditForm::TMetadataEditForm(IMessageSink& messages, QWidget* parent)
    : QDialog(parent), FMessages(messages) {
    chkKeepDate = new QCheckBox(QStringLiteral("Keep the original date and time"), this);
    chkKeepDate->setObjectName(QStringLiteral("chkKeepDate"));
    chkKeepDate->setChecked(true);
    btnUpdate = new QPushButton(QStringLiteral("Update"), this);
    btnUpdate->setObjectName(QStringLiteral("btnUpdate"));
    connect(btnUpdate, &QPushButton::clicked, this, &TMetadataEditForm::btnUpdateClick);
}

void TMetadataEditForm::Bind(TimgData& data, const std::string& name) {
    FData = &data;
    FName = name;
}

void TMetadataEditForm::btnUpdateClick() {
    // FData is null before the first Bind and after each hide, so a click then writes nothing.
    if (!FData) return;
    std::string reason;
    if (!WriteEdits(*FData, FName, chkKeepDate->isChecked(), reason)) ShowError(FMessages, reason);
}

void TMetadataEditForm::hideEvent(QHideEvent* event) {
    // The image may go once the view is closed.
    FData = nullptr;
    QDialog::hideEvent(event);
}

} // namespace qv
