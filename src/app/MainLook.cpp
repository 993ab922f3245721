// The main window's first look: the display preferences in the View menu, the file named on the
// command line, and the places tool windows first show at.
#include "main.h"

#include "app/CommandTable.h"
#include "app/PaintBox.h"
#include "app/ToolPlacement.h"
#include "view/DisplayModeForm.h"
#include "view/MagGlassForm.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <functional>

namespace qv {

namespace {

// Runs a call once, after the window has first been exposed (the window system has then given it
// its first size) and that event is handled.
class TExposeWatch final : public QObject {
public:
    TExposeWatch(QWindow* window, std::function<void()> call)
        : QObject(window), FCall(std::move(call)) {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, watched, FCall);
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> FCall;
};

// The menu an action sits in.
QMenu* MenuOf(QAction* action) {
    for (QObject* object : action->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(object)) return menu;
    return nullptr;
}

QAction* NewCheckEntry(QObject* parent, const char* name, std::string_view caption,
                       const char* hint) {
    auto* action = new QAction(QString::fromUtf8(caption.data(), qsizetype(caption.size())), parent);
    action->setObjectName(QString::fromLatin1(name));
    action->setCheckable(true);
    action->setStatusTip(QString::fromUtf8(hint));
    return action;
}

TPlaceRect PlaceRectOf(const QRect& r) {
    return {r.left(), r.top(), r.width(), r.height()};
}

} // namespace

void TfrmMain::CreateLookCommands() {
    mnuViewAutoStretchOnOpen =
        NewCheckEntry(this, "mnuViewAutoStretchOnOpen", AutoStretchOnOpenCaption,
                      "Show newly opened gray scale images in the Auto Stretch display mode");
    mnuViewFITSRowOneAtBottom =
        NewCheckEntry(this, "mnuViewFITSRowOneAtBottom", FITSRowOneAtBottomCaption,
                      "Show FITS images with their first row at the bottom");
    // Beside the display-mode command, in the View menu.
    QAction* displayMode = Action("acnViewDisplayMode");
    if (QMenu* view = MenuOf(displayMode)) {
        const QList<QAction*> entries = view->actions();
        const qsizetype next = entries.indexOf(displayMode) + 1;
        QAction* before = next < entries.size() ? entries[next] : nullptr;
        view->insertActions(before, {mnuViewAutoStretchOnOpen, mnuViewFITSRowOneAtBottom});
    }
    connect(mnuViewAutoStretchOnOpen, &QAction::toggled, this, [this](bool on) {
        SetOpeningDisplayMode(on ? TfrmDisplayMode::dmAutoStretch : TfrmDisplayMode::dmMinMax);
        SaveViewPreferences();
    });
    connect(mnuViewFITSRowOneAtBottom, &QAction::toggled, this, [this](bool on) {
        SetFITSRowOneAtBottom(on);
        SaveViewPreferences();
    });
    LoadViewPreferences();
}

void TfrmMain::SetOpeningDisplayMode(int mode) {
    frmDisplayMode->SetOpeningMode(static_cast<TfrmDisplayMode::TMode>(mode));
    const QSignalBlocker quiet(mnuViewAutoStretchOnOpen);
    mnuViewAutoStretchOnOpen->setChecked(frmDisplayMode->OpeningMode() ==
                                         TfrmDisplayMode::dmAutoStretch);
}

void TfrmMain::SetFITSRowOneAtBottom(bool value) {
    FFITSRowOneAtBottom = value;
    {
        const QSignalBlocker quiet(mnuViewFITSRowOneAtBottom);
        mnuViewFITSRowOneAtBottom->setChecked(value);
    }
    PaintBox1->SetFITSRowOneAtBottom(value);
    frmMagGlass->SetFITSRowOneAtBottom(value);
    // A selection holds view rows, which now show other image rows.
    ResetOverlays();
    PaintBox1->update();
}

void TfrmMain::OpenAtStart(const std::string& name) {
    FStartFile = name;
    QWindow* window = windowHandle();
    if (window && window->isExposed()) {
        QTimer::singleShot(0, this, &TfrmMain::OpenStartFile);
        return;
    }
    if (!window) {
        // Not shown yet: the native window comes with the first showing.
        winId();
        window = windowHandle();
    }
    new TExposeWatch(window, [this] { OpenStartFile(); });
}

void TfrmMain::OpenStartFile() {
    if (FStartFile.empty()) return;
    const std::string name = std::move(FStartFile);
    FStartFile.clear();
    OpenImage(name);
}

void TfrmMain::ShowToolWindow(QWidget* tool) {
    // Showing may size the window to its contents (the display-mode window does): it is placed
    // at its size as shown.
    tool->show();
    if (std::find(FPlacedTools.begin(), FPlacedTools.end(), tool) == FPlacedTools.end()) {
        FPlacedTools.push_back(tool);
        // A window not shown yet has no frame: it will get one like the main window's.
        const QRect frame = frameGeometry();
        const QSize decoration = frame.size() - size();
        TToolPlaceInput in;
        const QScreen* display = screen();
        in.Screen = PlaceRectOf(display ? display->availableGeometry() : frame);
        in.Main = PlaceRectOf(frame);
        in.ClientTop = ScrollBox1->mapToGlobal(QPoint(0, 0)).y();
        in.Width = tool->width() + decoration.width();
        in.Height = tool->height() + decoration.height();
        const TPlaceRect place = ToolWindowPlace(in, FToolStack);
        tool->move(place.Left, place.Top);
    }
    tool->raise();
}

} // namespace qv
