#pragma once
// The OK step shared by the dialogs of commands that give the image a new size: the buttons are
// disabled while the command runs, and the dialog closes with OK once the image holds the result.
#include "SizeChange.h"

class QDialog;
class QPushButton;

namespace qv {

// Nothing runs when the command's need does not fit the memory budget (a message says so).
void ApplySizeChange(QDialog* dialog, QPushButton* ok, QPushButton* cancel, IAdjustHost& host,
                     TDispatcher& dispatcher, const TSizeChange& change, std::size_t need);

} // namespace qv
