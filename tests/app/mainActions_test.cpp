// Every command in the menus does something when chosen, or stays disabled because its work is not
// built yet; nothing is a silent no-op.
#include "MainWindowFixture.h"
#include "app/CommandTable.h"
#include "app/SelectionOverlay.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

using namespace qv;
using namespace qv::test;

namespace {

// QObject::receivers is protected; a pointer to it formed in a derived class may call it on any
// object.
struct TSignals : QObject {
    static int Receivers(const QObject* object, const char* signal) {
        return (object->*(&TSignals::receivers))(signal);
    }
};

// What is connected to the action's triggered signal besides the menus and tool buttons showing
// it, which connect to it themselves.
int Handlers(const QAction* action) {
    int shown = 0;
    for (QObject* o : action->associatedObjects())
        if (qobject_cast<QMenu*>(o) || qobject_cast<QToolButton*>(o)) ++shown;
    return TSignals::Receivers(action, SIGNAL(triggered(bool))) - shown;
}

} // namespace

TEST_F(MainWindowTest, EveryMenuCommandHasAHandler) {
    TfrmMain& w = NewWindow();
    for (const TCommand& c : Commands()) {
        SCOPED_TRACE(std::string(c.Name));
        const QAction* action = w.Action(c.Name);
        ASSERT_NE(action, nullptr);
        EXPECT_GT(Handlers(action), 0);
    }
}

