#pragma once
// The button row that closes a dialog: "OK" as the default button and, unless left out,
// "Cancel", which rejects the dialog (so Esc presses it). The dialog connects OK itself.
class QDialog;
class QDialogButtonBox;
class QPushButton;

namespace qv {

struct TDialogButtons {
    QDialogButtonBox* Box = nullptr;
    QPushButton* OK = nullptr;
    QPushButton* Cancel = nullptr; // null when left out
};

TDialogButtons MakeDialogButtons(QDialog* dialog, bool withCancel = true);

} // namespace qv
