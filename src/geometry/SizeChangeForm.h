#pragma once
// The OK step shared by the dialogs of commands that give the image a new size: the buttons are
// disabled while the command runs, and the dialog closes with OK once the image holds the result.
#include "SizeChange.h"

class QDialog;
class QPushButton;

namespace qv {

void ApplySizeChange(QDialog* dialog, QPushButton* ok, QPushButton* cancel, IAdjustHost& host,
                     TDispatcher& dispatcher, const TMakeNewPlanes& make);

} // namespace qv
