#include "QtDispatcher.h"

#include <QMetaObject>

namespace qv {

void TQtDispatcher::NotifyMain() {
    // Queued to the receiver: runs in the main loop, or is dropped with a receiver already gone.
    if (QObject* receiver = FReceiver.data())
        QMetaObject::invokeMethod(receiver, [this] { RunPending(); }, Qt::QueuedConnection);
}

} // namespace qv
