/*
 * Sets the desktop's general font on a form, looked up at each call.
 */
#include "SystemFont.h"

#include <QFontDatabase>
#include <QWidget>

namespace qv {

void ApplySystemFont(QWidget* form) {
    form->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
}

} // namespace qv
