/*
 * Runs a size-changing command for a dialog, which closes only after the host has heard of the new
 * size; a refused or failed run leaves it open.
 */
#include "SizeChangeForm.h"

#include <QDialog>
#include <QPushButton>

namespace qv {

void ApplySizeChange(QDialog* dialog, QPushButton* ok, QPushButton* cancel, IAdjustHost& host,
                     TDispatcher& dispatcher, const TSizeChange& change, std::size_t need) {
    if (!MemoryFits(host, need)) return;
    ok->setEnabled(false);
    cancel->setEnabled(false);
    // Paints at once, so the disabled buttons show before the command starts.
    dialog->repaint();
    const bool done = RunSizeChange(host, dispatcher, change);
    ok->setEnabled(true);
    cancel->setEnabled(true);
    if (!done) return;
    host.ImageResized();
    dialog->accept();
}

} // namespace qv
