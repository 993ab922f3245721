#pragma once
// The desktop's font for every dialog, set when the dialog is created. Linux desktops have no
// separate icon-title font, so the platform theme's general font stands in for it (the
// application's default font when no theme reports one). Group boxes and every other child
// inherit the face from the form.
class QWidget;

namespace qv {

void ApplySystemFont(QWidget* form);

} // namespace qv
