// The first look of the main window offscreen: the tool bar's pictures, a file named at start,
// the places of tool windows, FITS frames with row 1 at the bottom, Auto Stretch on opening and
// status panels that show their texts whole.
#include "MainWindowFixture.h"
#include "app/PaintBox.h"
#include "app/SelectionOverlay.h"
#include "app/ToolBarIcons.h"
#include "core/StarField.h"
#include "view/AutoStretch.h"
#include "view/DisplayModeForm.h"
#include "view/KivSpin.h"
#include "view/KivTrackBar.h"
#include "view/MagGlassForm.h"
#include "view/kivbar.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace qv;
using namespace qv::test;

namespace {

void SendMouse(QWidget* box, QEvent::Type type, QPoint p, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
    QMouseEvent event(type, p, box->mapToGlobal(p), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(box, &event);
}

void Drag(QWidget* box, QPoint from, QPoint to) {
    SendMouse(box, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    SendMouse(box, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    SendMouse(box, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

void ChooseMode(TfrmDisplayMode* form, int mode) {
    form->cmbMode->setCurrentIndex(mode);
    emit form->cmbMode->activated(mode);
}

// Pixels that are not fully transparent.
int InkedPixels(const QImage& image) {
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            inked += qAlpha(image.pixel(x, y)) > 0;
    return inked;
}

QRect GlobalRect(const QWidget* widget) {
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// A 6 x 4 Grey16 FITS frame: row y holds 1000 (y + 1) + x.
void WriteRowsFITS(const std::string& name) {
    TSilentSink sink;
    TFImage image(sink);
    ASSERT_EQ(image.AllocateGrey(6, 4, 0, 0, 16), 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            image.SetGrey16(x, y, 1000 * (y + 1) + x);
    ASSERT_EQ(image.SaveFITS(name), 0);
}

// The screen byte of a grey picture at (x, y): its blue.
int Grey(const QImage& picture, int x, int y) {
    return qBlue(picture.pixel(x, y));
}

} // namespace

TEST_F(MainWindowTest, ToolBarShowsPicturesWithTipsFitsA1280WindowAndGreysDisabledCommands) {
    TfrmMain& w = NewWindow();
    w.setWindowState(Qt::WindowNoState);
    w.resize(1280, 720);
    QApplication::processEvents();
    EXPECT_LE(w.ToolBar1->sizeHint().width(), 1280);

    int buttons = 0;
    for (QAction* a : w.ToolBar1->actions()) {
        if (a->isSeparator()) continue;
        ++buttons;
        const std::string name = a->objectName().toStdString();
        auto* button = qobject_cast<QToolButton*>(w.ToolBar1->widgetForAction(a));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_TRUE(button->isVisible()) << name; // none pushed into an overflow menu
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly) << name;
        EXPECT_FALSE(a->toolTip().isEmpty()) << name;
        EXPECT_EQ(button->toolTip(), a->toolTip()) << name;
        EXPECT_EQ(button->isEnabled(), a->isEnabled()) << name;
        ASSERT_FALSE(a->icon().isNull()) << name;
        const QImage normal = a->icon().pixmap(24, QIcon::Normal).toImage();
        EXPECT_NE(a->icon().pixmap(24, QIcon::Disabled).toImage(), normal) << name;
        // Our own picture, which serves wherever the theme has none, is drawn at every size.
        for (int side : {16, 24, 48}) {
            const QImage own = OwnToolBarIcon(name).pixmap(side).toImage();
            EXPECT_EQ(own.width(), side) << name;
            EXPECT_GT(InkedPixels(own), side * side / 8) << name << " at " << side;
        }
    }
    EXPECT_EQ(buttons, 25);

    // Save is disabled without an image and looks it; with an image it looks otherwise.
    QWidget* save = w.ToolBar1->widgetForAction(w.Action("acnFileSave"));
    ASSERT_FALSE(save->isEnabled());
    const QImage disabled = save->grab().toImage();
    MakeImageFile(TKindFile::RGB24, Files.File("a.png"), 8, 8);
    w.OpenImage(Files.File("a.png"));
    ASSERT_TRUE(save->isEnabled());
    EXPECT_NE(save->grab().toImage(), disabled);
}

TEST_F(MainWindowTest, AFileNamedAtStartOpensAtTheZoomOfTheOpenCommand) {
    const std::string name = Files.File("big.fit");
    MakeImageFile(TKindFile::Grey16, name, 1600, 1200);
    // First start: the window asks to be maximised as it shows. The offscreen platform grants
    // that at once; a window manager answers a moment later, which is played here by showing the
    // window at its built size and maximising it from the event queue.
    Window = std::make_unique<TfrmMain>(&Messages);
    Window->show();
    Window->showNormal();
    Window->resize(761, 570);
    QMetaObject::invokeMethod(
        Window.get(), [&] { Window->showMaximized(); }, Qt::QueuedConnection);
    Window->OpenAtStart(name);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window->Image()->Dib != nullptr; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window->isMaximized(); }));
    const float atStart = Window->Zoom();
    EXPECT_LT(atStart, 1.0f);

    Window->OpenImage(name); // as the Open command does, in the window as it is now
    EXPECT_EQ(Window->Zoom(), atStart);
    EXPECT_EQ(Window->CurrentName(), name);
}

TEST_F(MainWindowTest, ToolWindowsFirstShowBesideTheBarsNotOverThem) {
    TfrmMain& w = NewWindow(); // first start: maximised
    ASSERT_TRUE(w.isMaximized());
    MakeImageFile(TKindFile::Grey16, Files.File("g.fit"), 24, 16);
    w.OpenImage(Files.File("g.fit"));
    w.Action("acnViewDisplayMode")->trigger();
    w.Action("acnViewMagGlass")->trigger();
    w.Action("acnImageStatistics")->trigger();
    QApplication::processEvents();

    const QRect bars = GlobalRect(w.menuBar()).united(GlobalRect(w.ToolBar1));
    const QRect screen = w.screen()->availableGeometry();
    std::vector<QRect> places;
    for (QWidget* tool : w.findChildren<QWidget*>()) {
        if ((tool->windowFlags() & Qt::WindowType_Mask) != Qt::Tool || !tool->isVisible()) continue;
        const QRect place = tool->frameGeometry();
        EXPECT_FALSE(place.intersects(bars)) << tool->objectName().toStdString();
        EXPECT_TRUE(screen.contains(place)) << tool->objectName().toStdString();
        for (const QRect& other : places)
            EXPECT_FALSE(place.intersects(other)) << tool->objectName().toStdString();
        places.push_back(place);
    }
    EXPECT_EQ(places.size(), 3u);

    // Closed and shown again, a tool window keeps the place the user left it at.
    w.frmMagGlass->close();
    w.frmMagGlass->move(50, 60);
    w.Action("acnViewMagGlass")->trigger();
    EXPECT_EQ(w.frmMagGlass->pos(), QPoint(50, 60));
}

TEST_F(MainWindowTest, FITSFramesCanShowRowOneAtTheBottomAndKeepTheirRows) {
    TfrmMain& w = NewWindow();
    const std::string name = Files.File("rows.fit");
    WriteRowsFITS(name);
    EXPECT_FALSE(w.mnuViewFITSRowOneAtBottom->isChecked());
    w.mnuViewFITSRowOneAtBottom->trigger();
    ASSERT_TRUE(w.FITSRowOneAtBottom());
    w.OpenImage(name);
    w.Action("acnViewZoom9")->trigger(); // 16 : 1, a 96 x 64 paint box
    ASSERT_TRUE(w.PaintBox1->RowsFlipped());

    // The paint box shows image row 3 at the top and row 0 at the bottom.
    const TScreenBitmap& bitmap = w.Image()->ScreenBitmap;
    const QImage shown = w.PaintBox1->grab().toImage();
    for (int viewRow = 0; viewRow < 4; ++viewRow)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(Grey(shown, 16 * x + 8, 16 * viewRow + 8), bitmap.Row(3 - viewRow)[3 * x])
                << x << ", " << viewRow;

    // The read-out counts rows from the bottom.
    SendMouse(w.PaintBox1, QEvent::MouseMove, {40, 60}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(w.PanelText(spPosition), "X: 2, Y: 0");
    EXPECT_EQ(w.PanelText(spPixel), "[1002]");
    SendMouse(w.PaintBox1, QEvent::MouseMove, {40, 4}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(w.PanelText(spPosition), "X: 2, Y: 3");

    // The magnifying glass shows the view: the bright last row on top.
    w.Action("acnViewMagGlass")->trigger();
    SendMouse(w.PaintBox1, QEvent::MouseButtonPress, {40, 60}, Qt::LeftButton, Qt::LeftButton);
    SendMouse(w.PaintBox1, QEvent::MouseButtonRelease, {40, 60}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(Grey(w.frmMagGlass->Picture(), 5, 5), bitmap.Row(3)[0]);
    // Around view row 3 it shows view rows 0 to 2 (the last one stays out), image rows 3 to 1.
    EXPECT_EQ(Grey(w.frmMagGlass->Picture(), 5, 195), bitmap.Row(1)[0]);
    EXPECT_NE(bitmap.Row(3)[0], bitmap.Row(1)[0]);

    // Saved, the file keeps the rows in their own order.
    w.SaveImageAs(Files.File("saved.fit"));
    TFImage saved(Messages);
    ASSERT_EQ(saved.LoadFromFile(Files.File("saved.fit")), 0);
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(saved.GetGrey16(0, y), 1000 * (y + 1)) << y;

    // A drag over view rows 1 and 2, columns 1 to 3, crops image rows 1 and 2.
    Drag(w.PaintBox1, {17, 17}, {65, 49});
    ASSERT_TRUE(w.HasSelection());
    w.Action("acnEditCrop")->trigger();
    ASSERT_EQ(w.Image()->Width, 3);
    ASSERT_EQ(w.Image()->Height, 2);
    EXPECT_EQ(w.Image()->GetGrey16(0, 0), 2001);
    EXPECT_EQ(w.Image()->GetGrey16(2, 1), 3003);

    // Other images keep their rows where they are; the setting lasts to the next start. (The
    // cropped image is not kept.)
    w.SetModified(false);
    MakeImageFile(TKindFile::RGB24, Files.File("c.png"), 8, 8);
    w.OpenImage(Files.File("c.png"));
    EXPECT_FALSE(w.PaintBox1->RowsFlipped());
    TfrmMain& next = NewWindow();
    EXPECT_TRUE(next.mnuViewFITSRowOneAtBottom->isChecked());
    next.OpenImage(name);
    EXPECT_TRUE(next.PaintBox1->RowsFlipped());
}

TEST_F(MainWindowTest, OpeningCanUseAutoStretchAndTheModeStaysInTheWindow) {
    TStarFieldParams p;
    p.Width = 300;
    p.Height = 200;
    const std::string name = Files.File("sky.fits");
    ASSERT_EQ(WriteStarFieldFITS(Messages, name, MakeStarField(p)), 0);

    TfrmMain& w = NewWindow();
    EXPECT_FALSE(w.mnuViewAutoStretchOnOpen->isChecked());
    w.OpenImage(name);
    EXPECT_EQ(w.Image()->DisplayMin, w.Image()->DataMin); // "Min and Max" by default
    EXPECT_EQ(w.Image()->DisplayMax, w.Image()->DataMax);

    w.mnuViewAutoStretchOnOpen->trigger();
    w.OpenImage(name);
    const TAutoStretchRange range =
        AutoStretchRange(*w.Image(), w.Image()->DataMin, w.Image()->DataMax);
    EXPECT_EQ(w.Image()->DisplayMin, static_cast<float>(range.Black));
    EXPECT_EQ(w.Image()->DisplayMax, static_cast<float>(range.White));
    EXPECT_GT(Grey(w.PaintBox1->grab().toImage(), 2, 2), 20); // the sky is no longer black

    // The window shows the mode the picture is in, and each mode can be chosen.
    w.Action("acnViewDisplayMode")->trigger();
    TfrmDisplayMode* form = w.frmDisplayMode;
    EXPECT_EQ(form->cmbMode->currentText(), "Auto Stretch");
    EXPECT_EQ(form->trkBar->Position1(), std::nearbyint(w.Image()->DisplayMin));
    ChooseMode(form, TfrmDisplayMode::dmMinMax);
    EXPECT_EQ(w.Image()->DisplayMin, w.Image()->DataMin);
    // Chosen in the window, the points pass through the edits' two decimals.
    ChooseMode(form, TfrmDisplayMode::dmAutoStretch);
    EXPECT_NEAR(w.Image()->DisplayMax, range.White, 0.006);

    TfrmMain& next = NewWindow();
    EXPECT_TRUE(next.mnuViewAutoStretchOnOpen->isChecked());
    next.OpenImage(name);
    EXPECT_EQ(next.Image()->DisplayMin, static_cast<float>(range.Black));
}

TEST_F(MainWindowTest, StatusPanelsWidenToShowTheirTextsWhole) {
    // Float colour read-outs are the longest: " [R: 6.0000, G: 1.0000, B: 16.0000]".
    TfrmMain& w = OpenKind(TKindFile::RGBF96, "f.hdr");
    SendMouse(w.PaintBox1, QEvent::MouseMove, {23, 15}, Qt::NoButton, Qt::NoButton);
    const QString text = w.PanelText(spPixel);
    ASSERT_TRUE(text.startsWith(" [R: ")) << text.toStdString();
    QApplication::processEvents();
    for (int panel : {spHint, spImageInfo, spZoom, spPosition, spPixel}) {
        const QLabel* label = w.StatusBar1->Panel(panel);
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()),
                  w.StatusBar1->PanelTextRoom(panel))
            << panel << ": " << label->text().toStdString();
        EXPECT_LE(label->sizeHint().width(), label->width()) << panel;
    }
}
