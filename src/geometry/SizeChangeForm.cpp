#include "SizeChangeForm.h"

#include <QDialog>
#include <QPushButton>

namespace qv {

void ApplySizeChange(QDialog* dialog, QPushButton* ok, QPushButton* cancel, IAdjustHost& host,
                     TDispatcher& dispatcher, const TMakeNewPlanes& make) {
    ok->setEnabled(false);
    cancel->setEnabled(false);
    dialog->repaint();
    const bool done = RunSizeChange(host, dispatcher, make);
    ok->setEnabled(true);
    cancel->setEnabled(true);
    if (!done) return;
    host.ImageResized();
    dialog->accept();
}

} // namespace qv
