/*
 * Builds a dialog's button row as a child of the dialog, which therefore deletes it, and hands
 * back pointers to the parts so that the caller can place the box and connect OK.
 */
#include "DialogButtons.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

namespace qv {

TDialogButtons MakeDialogButtons(QDialog* dialog, bool withCancel) {
    TDialogButtons buttons;
    buttons.Box = new QDialogButtonBox(dialog);
    buttons.OK = buttons.Box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons.OK->setObjectName(QStringLiteral("btnOK"));
    buttons.OK->setDefault(true);
    if (withCancel) {
        buttons.Cancel =
            buttons.Box->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
        buttons.Cancel->setObjectName(QStringLiteral("btnCancel"));
        QObject::connect(buttons.Cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    }
    return buttons;
}

} // namespace qv
