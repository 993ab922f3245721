/*
 * Builds the main window and runs its zoom, status bar and command availability. Each entry of the
 * command table becomes a QAction whose object name is the command's name; menus, tool bar,
 * handlers and enabling find it by that name, so the actions are made first. Zoom commands set
 * FZoomIndex and FZoom together, and ApplyZoom then resizes the paint box and refreshes the
 * panels. UpdateActions takes a snapshot of the image, selection, folder and clipboard and enables
 * the actions the rule names.
 */
#include "main.h"

#include "app/AboutForm.h"
#include "app/ClipboardBridge.h"
#include "app/CommandTable.h"
#include "app/FileCommands.h"
#include "app/JPGOptionsForm.h"
#include "app/MainAdjustHost.h"
#include "app/MessageBoxSink.h"
#include "app/PaintBox.h"
#include "app/SaneScanner.h"
#include "app/SelectionOverlay.h"
#include "app/TIFFOptionsForm.h"
#include "app/ToolBarIcons.h"
#include "app/ZoomForm.h"
#include "app/ZoomTable.h"
#include "core/Conversions.h"
#include "view/DisplayModeForm.h"
#include "view/HelpViewer.h"
#include "view/MagGlassForm.h"
#include "view/PixelInfo.h"
#include "view/ViewOrientation.h"
#include "view/kivbar.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScrollArea>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QWheelEvent>
#include <map>

namespace qv {

namespace {
// In the order of TMainPanel; the seventh panel has no name there.
const std::vector<int> PanelWidths = {300, 150, 75, 125, 200, 200, 50};

// A string_view need not end in a zero byte, so the length is passed along.
QString Q(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}
} // namespace

TfrmMain::TfrmMain(IMessageSink* messages, QWidget* parent)
    : QMainWindow(parent), FMessages(messages) {
    // The sink is settled before anything else, because FStepSink and FImage below are both given
    // it.
    if (!FMessages) {
        FOwnSink = std::make_unique<TMessageBoxSink>(this);
        FMessages = FOwnSink.get();
    }
    FStepSink.Target = FMessages;
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QString::fromUtf8(MainTitle));
    setProperty("helpContext", MainHelpContext);
    resize(761, 570);
    FImage = std::make_unique<TFImage>(*FMessages);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setBackgroundRole(QPalette::Dark);
    ScrollBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ScrollBox1->setWidgetResizable(false);
    PaintBox1 = new TPaintBox(ScrollBox1);
    // Without a picture there is nothing to scroll. As the scroll area does not resize its widget,
    // ApplyZoom must set each later size.
    PaintBox1->setFixedSize(0, 0);
    ScrollBox1->setWidget(PaintBox1);
    // Tracking reports moves with no button held, which eventFilter needs to blank the pixel
    // read-out when the mouse is beside the picture.
    ScrollBox1->viewport()->setMouseTracking(true);
    ScrollBox1->viewport()->installEventFilter(this);
    setCentralWidget(ScrollBox1);

    CreateActions();
    CreateMenus();
    CreateToolBar();
    CreateStatusBar();

    frmDisplayMode = new TfrmDisplayMode(this);
    frmZoom = new TfrmZoom(this);
    frmJPGOptions = new TfrmJPGOptions(this);
    frmTIFFOptions = new TfrmTIFFOptions(this);
    frmAbout = new TfrmAbout(this);
    connect(frmDisplayMode, &TfrmDisplayMode::DisplayChanged, PaintBox1,
            qOverload<>(&QWidget::update));
    connect(PaintBox1, &TPaintBox::MouseMoved, this, &TfrmMain::PaintBoxMouseMoved);
    CreateSelection();
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            &TfrmMain::UpdatePasteAction);
    ConnectCommands();
    CreateProcessCommands();
    CreateMeasureCommands();
    CreatePrintCommands();
    CreateStackCommands();
    CreateMetadataCommands();
    CreateCombineCommands();
    CreateSurfaceCommand();
    CreateLookCommands();
    // Comes last, since it uses the windows, the selection and the actions made above.
    InitMain();
}

TfrmMain::~TfrmMain() {
    // The windows that look at the image go first.
    frmDisplayMode->SetImage(nullptr);
    // FImage is freed after this body but before the QWidget base deletes the child windows, so
    // none may keep its pointer to the image.
    PaintBox1->SetImage(nullptr);
    frmMagGlass->SetImage(nullptr);
}

void TfrmMain::InitMain() {
    FZoomIndex = DefaultZoomIndex;
    FZoom = ZoomTable[DefaultZoomIndex];
    PaintBox1->SetImage(FImage.get());
    frmDisplayMode->SetImage(FImage.get());
    frmMagGlass->SetImage(FImage.get());
    FTwainSource = -1;
    FAcquireCount = 0;
    UpdateActions();
    UpdatePasteAction();
    LoadRecentFiles();
    Selection1->SetTool(stRectangle);
    Selection1->ClearSelection();
}

void TfrmMain::CreateActions() {
    for (const TCommand& c : Commands()) {
        auto* action = new QAction(Q(c.Caption), this);
        // The key for Action() and ApplyEnabled; the fixed zoom levels also read their number from
        // it.
        action->setObjectName(Q(c.Name));
        // One entry may list several key sequences, hence a list rather than a single shortcut.
        if (!c.Shortcut.empty())
            action->setShortcuts(
                QKeySequence::listFromString(Q(c.Shortcut), QKeySequence::PortableText));
        if (!c.ShortHint.empty()) action->setToolTip(Q(c.ShortHint));
        action->setStatusTip(Q(c.LongHint));
        action->setProperty("tag", c.Tag);
        FActions.push_back(action);
    }
}

// Searches the actions in turn and gives null for an unknown name. The callers in this file use
// the result directly, so the names they pass must be in the command table.
QAction* TfrmMain::Action(std::string_view name) const {
    for (QAction* a : FActions)
        if (a->objectName() == Q(name)) return a;
    return nullptr;
}

void TfrmMain::CreateMenus() {
    std::map<std::string_view, QMenu*> menus, submenus;
    for (std::string_view caption : MenuCaptions())
        menus[caption] = menuBar()->addMenu(Q(caption));
    for (const TCommand& c : Commands()) {
        // Throws when a command names a menu that MenuCaptions does not list.
        QMenu* menu = menus.at(c.Menu);
        if (!c.Submenu.empty()) {
            // The reference is to the map's own entry, null at first use, so the first command of
            // a submenu creates it and later ones join it. The key is the caption alone: equal
            // captions share one submenu, even under different menus.
            QMenu*& sub = submenus[c.Submenu];
            if (!sub) sub = menu->addMenu(Q(c.Submenu));
            menu = sub;
        }
        menu->addAction(Action(c.Name));
        // Placed inside the loop so that the recent files menu comes directly after this command,
        // in the same menu or submenu.
        if (c.Name == RecentFilesAfter) {
            mnuRecent = menu->addMenu(Q(RecentFilesMenuCaption));
            mnuRecent->setObjectName(QStringLiteral("mnuRecent"));
        }
    }
}

void TfrmMain::CreateToolBar() {
    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    // Pictures on the buttons, the names in their tool tips.
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar1->setIconSize(QSize(24, 24));
    for (std::string_view name : ToolBarButtons()) {
        if (name.empty()) {
            ToolBar1->addSeparator();
        } else {
            // The button shares the menu's action, so enabling or disabling it changes both.
            Action(name)->setIcon(ToolBarIcon(name));
            ToolBar1->addAction(Action(name));
        }
    }
}

void TfrmMain::CreateStatusBar() {
    StatusBar1 = new TKivStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->SetPanelWidths(PanelWidths);
    // The panels' widths add up to 1100 pixels; a narrower window cuts the last ones off rather
    // than refusing to shrink.
    StatusBar1->setMinimumWidth(1);
    setStatusBar(StatusBar1);
}

void TfrmMain::ConnectCommands() {
    const std::map<std::string_view, void (TfrmMain::*)()> handlers = {
        {"acnFileOpen", &TfrmMain::acnFileOpenExecute},
        {"acnFileSave", &TfrmMain::acnFileSaveExecute},
        {"acnFileSaveAs", &TfrmMain::acnFileSaveExecute},
        {"acnFileSaveRecipe", &TfrmMain::acnFileSaveRecipeExecute},
        {"acnFileSelectSource", &TfrmMain::SelectSource},
        {"acnFileAcquire", &TfrmMain::Acquire},
        {"acnEditCopy", &TfrmMain::CopyToClipboard},
        {"acnEditPaste", &TfrmMain::PasteFromClipboard},
        {"acnEditClearClipboard", &TfrmMain::ClearClipboard},
        {"acnViewZoomIn", &TfrmMain::ZoomIn},
        {"acnViewZoomOut", &TfrmMain::ZoomOut},
        {"acnViewZoomCustom", &TfrmMain::acnViewZoomCustomExecute},
        {"acnViewFitToWindow", &TfrmMain::acnViewFitToWindowExecute},
        {"acnViewDisplayMode", &TfrmMain::acnViewDisplayModeExecute},
        {"acnImageNext", &TfrmMain::NextImage},
        {"acnImagePrevious", &TfrmMain::PreviousImage},
        {"acnHelpAbout", &TfrmMain::acnHelpAboutExecute},
    };
    for (const auto& [name, handler] : handlers)
        connect(Action(name), &QAction::triggered, this, handler);
    // The nine levels share one handler, which tells them apart by the sender's object name.
    for (int i = 1; i <= 9; ++i)
        connect(Action("acnViewZoom" + std::to_string(i)), &QAction::triggered, this,
                &TfrmMain::acnViewZoomLevelExecute);
    const std::pair<std::string_view, int> tools[] = {{"acnEditSelectRect", stRectangle},
                                                      {"acnEditSelectHorzLine", stHorzLine},
                                                      {"acnEditSelectVertLine", stVertLine},
                                                      {"acnEditSelectFreeLine", stFreeLine}};
    // Each lambda keeps its own copy of the tool, as the array is gone by the time an action
    // fires.
    for (const auto& [name, tool] : tools)
        connect(Action(name), &QAction::triggered, this,
                [this, t = tool] { SelectionToolExecute(t); });
    connect(Action("acnFileExit"), &QAction::triggered, this, &QWidget::close);
    connect(Action("acnHelpContents"), &QAction::triggered, this,
            [this] { ShowHelpContents(this); });
}

// ---- Command availability

TActionState TfrmMain::CurrentActionState() const {
    TActionState s;
    s.ImageEmpty = FImage->Dib == nullptr;
    s.BPP = FImage->BPP;
    s.IsGrey = FImage->IsGrey;
    s.GreyPalette = HasGreyPalette(*FImage);
    s.FolderFilesEmpty = FFolderFiles.empty();
    s.HasSelection = HasSelection();
    s.SelectionTool = SelectionTool();
    s.ClipboardHasImage = ClipboardHasImage();
    return s;
}

// An action whose name is not in the set is disabled. With selectionOnly, actions outside
// SelectionActions are skipped and keep their state, so a set holding just the selection commands
// does not switch off the rest.
void TfrmMain::ApplyEnabled(const TEnabledActions& enabled, bool selectionOnly) {
    for (QAction* a : FActions) {
        const std::string name = a->objectName().toStdString();
        if (selectionOnly && std::find(std::begin(SelectionActions), std::end(SelectionActions),
                                       name) == std::end(SelectionActions))
            continue;
        a->setEnabled(enabled.count(name) != 0);
    }
}

void TfrmMain::UpdateActions() {
    // The qualifier picks the free function that holds the rule; the member of the same name would
    // hide it.
    ApplyEnabled(qv::UpdateActions(CurrentActionState()), false);
}

void TfrmMain::UpdateSelectionActions() {
    TEnabledActions enabled;
    qv::UpdateSelectionActions(CurrentActionState(), enabled);
    ApplyEnabled(enabled, true);
}

void TfrmMain::UpdatePasteAction() {
    Action(PasteAction)->setEnabled(ClipboardHasImage());
}

// ---- Status bar

void TfrmMain::SetPanel(int panel, const std::string& text) {
    StatusBar1->SetPanelText(panel, QString::fromStdString(text));
}

QString TfrmMain::PanelText(int panel) const {
    return StatusBar1->PanelText(panel);
}

void TfrmMain::ShowImageInfo() {
    SetPanel(spImageInfo, ImageInfoText(*FImage));
    SetPanel(spZoom, ZoomText(FZoom));
}

void TfrmMain::ShowPixelInfo(int x, int y) {
    // A position outside the image leaves the panels as they were; blanking them is
    // ClearPixelInfo's part.
    if (!PixelInside(*FImage, x, y)) return;
    SetPanel(spPosition, PixelPositionText(x, y));
    SetPanel(spPixel, PixelValueText(*FImage, x, y));
}

void TfrmMain::ClearPixelInfo() {
    SetPanel(spPosition, {});
    SetPanel(spPixel, {});
}

void TfrmMain::PaintBoxMouseMoved(int x, int y) {
    // The zoom is undone first, then the row is turned if the view shows rows flipped, so the
    // read-out gives the stored pixel rather than the screen row.
    ShowPixelInfo(BoxToImage(x, FZoom), ViewRowToImageRow(BoxToImage(y, FZoom), FImage->Height,
                                                          PaintBox1->RowsFlipped()));
}

// ---- Zoom

QSize TfrmMain::FitRoom() const {
    // The window's height includes the menu bar, which takes no room while hidden. At the initial
    // width of 761 the room is 741 wide.
    const int clientHeight = height() - (menuBar()->isVisible() ? menuBar()->height() : 0);
    return {width() - 20, clientHeight - ToolBar1->height() - StatusBar1->height() - 20};
}

// Changes to FZoom show only after this call: it passes the factor on, resizes the box to the
// scaled image, and rewrites the image and zoom panels.
void TfrmMain::ApplyZoom() {
    PaintBox1->SetZoom(FZoom);
    PaintBox1->setFixedSize(PaintBoxSide(FImage->Width, FZoom),
                            PaintBoxSide(FImage->Height, FZoom));
    PaintBox1->update();
    ShowImageInfo();
}

void TfrmMain::ZoomIn() {
    // Steps from the index, not from FZoom. After a custom 90 % the index is 5 (75 %), so one step
    // in lands on index 6, 100 %.
    FZoomIndex = ZoomInIndex(FZoomIndex);
    FZoom = ZoomTable[static_cast<std::size_t>(FZoomIndex)];
    ApplyZoom();
}

void TfrmMain::ZoomOut() {
    FZoomIndex = ZoomOutIndex(FZoomIndex);
    FZoom = ZoomTable[static_cast<std::size_t>(FZoomIndex)];
    ApplyZoom();
}

void TfrmMain::SetCustomZoom(long double percent) {
    FZoom = ZoomFromPercent(percent);
    // Keeps a table position for the next step: 13.33 % gives a factor near 0.1333 and index 1,
    // whose factor is 0.125.
    FZoomIndex = ZoomIndexFor(FZoom);
    ApplyZoom();
}

void TfrmMain::FitToWindow() {
    // Starts from 100 %, which stands when FitPercent returns nothing. In that case ApplyZoom is
    // not called here, so the caller has to do it. A 1482 x 400 image in a 741 x 460 room gets 50
    // %, applied through SetCustomZoom.
    FZoomIndex = DefaultZoomIndex;
    FZoom = ZoomTable[DefaultZoomIndex];
    const QSize room = FitRoom();
    if (auto percent = FitPercent(room.width(), room.height(), FImage->Width, FImage->Height))
        SetCustomZoom(*percent);
}

void TfrmMain::acnViewFitToWindowExecute() {
    FitToWindow();
    ApplyZoom(); // a picture that fits goes back to 100 %
}

void TfrmMain::acnViewZoomLevelExecute() {
    // Works only when run by a signal, since sender() is the triggered action. acnViewZoom6, for
    // example, gives index 7, a factor of 2.
    const int index = FixedZoomIndex(sender()->objectName().toStdString());
    if (index < 0) return;
    FZoomIndex = index;
    FZoom = ZoomTable[static_cast<std::size_t>(index)];
    ApplyZoom();
}

void TfrmMain::acnViewZoomCustomExecute() {
    if (frmZoom->exec() == QDialog::Accepted) SetCustomZoom(frmZoom->ZoomPercent());
}

// ---- Other windows and tools

void TfrmMain::acnViewDisplayModeExecute() {
    ShowToolWindow(frmDisplayMode);
}

void TfrmMain::acnHelpAboutExecute() {
    frmAbout->exec();
}

// ---- Events

bool TfrmMain::event(QEvent* event) {
    // Handled here so that the hint goes to its own panel; QMainWindow would show it as a
    // temporary status bar message. An empty tip clears the panel.
    if (event->type() == QEvent::StatusTip) {
        StatusBar1->SetPanelText(spHint, static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ScrollBox1->viewport()) {
        if (event->type() == QEvent::Wheel) {
            wheelEvent(static_cast<QWheelEvent*>(event));
            // Consumes the event, so the scroll area does not scroll as well as zoom. Mouse moves
            // are passed on after the read-out is cleared.
            return true;
        }
        if (event->type() == QEvent::MouseMove) ClearPixelInfo();
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    // One table step for each event, whatever the size of the delta. A purely horizontal turn has
    // delta 0 and leaves the zoom alone.
    if (delta > 0)
        ZoomIn();
    else if (delta < 0)
        ZoomOut();
    event->accept();
}

void TfrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // A window can be shown many times; the flag limits loading to the first, so a later showing
    // does not overwrite what the user has changed since.
    if (!FSettingsLoaded) {
        FSettingsLoaded = true;
        LoadSettings();
    }
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    // Asked before anything is written: a refused close leaves the window open and the stored
    // settings and recent files untouched.
    if (!AskToSaveChanges()) {
        event->ignore();
        return;
    }
    SaveRecentFiles();
    SaveSettings();
    frmDisplayMode->hide();
    QMainWindow::closeEvent(event);
}

} // namespace qv
