#pragma once
// The processing threads' dispatcher bound to Qt: whatever a thread posts or calls is served by
// the receiver's event loop on the main thread, in order.
#include "core/ThreadSync.h"

#include <QObject>
#include <QPointer>

namespace qv {

class TQtDispatcher final : public TDispatcher {
public:
    explicit TQtDispatcher(QObject* receiver) : FReceiver(receiver) {}

protected:
    void NotifyMain() override;

private:
    QPointer<QObject> FReceiver;
};

} // namespace qv
