// Every command in the menus does something when chosen, or stays disabled because its work is not
// built yet; nothing is a silent no-op.
#include "MainWindowFixture.h"
#include "app/CommandTable.h"
#include "app/NotBuiltCommands.h"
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

TEST_F(MainWindowTest, EveryMenuCommandHasAHandlerExactlyWhenItIsBuilt) {
    TfrmMain& w = NewWindow();
    for (const TCommand& c : Commands()) {
        SCOPED_TRACE(std::string(c.Name));
        const QAction* action = w.Action(c.Name);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(Handlers(action) > 0, IsBuilt(c.Name));
    }
}

// Each kind with the selections that offer the most: a rectangle, then a line.
TEST_F(MainWindowTest, NotBuiltCommandsStayDisabledWhateverTheImage) {
    const std::pair<TKindFile, const char*> kinds[] = {
        {TKindFile::Pal8, "p8.bmp"},     {TKindFile::RGB24, "rgb.png"},
        {TKindFile::RGBA32, "rgba.png"}, {TKindFile::RGB48, "rgb48.tif"},
        {TKindFile::Grey16, "g16.fits"}, {TKindFile::Grey32, "g32.fit"},
    };
    for (const auto& [kind, name] : kinds) {
        SCOPED_TRACE(name);
        TfrmMain& w = OpenKind(kind, name);
        ASSERT_NE(w.Image()->Dib, nullptr);
        for (int tool : {stRectangle, stHorzLine}) {
            w.Selection1->SetTool(tool);
            w.Selection1->MouseDown(1, 1, Qt::LeftButton);
            w.Selection1->MouseMoved(10, 10, Qt::LeftButton);
            w.Selection1->MouseUp(10, 10);
            for (std::string_view n : NotBuiltActions)
                EXPECT_FALSE(w.Action(n)->isEnabled()) << n << " tool " << tool;
        }
    }
}
