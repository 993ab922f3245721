// The selection tools driven with the mouse on the real main window offscreen: the commands they
// enable, the outlines they draw, Crop to Selection and the magnifying glass following the mouse.
#include "MainWindowFixture.h"
#include "app/PaintBox.h"
#include "app/SelectionOverlay.h"
#include "view/MagGlassForm.h"

#include <QAction>
#include <QMouseEvent>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// Posts nothing: sendEvent calls the box's handler before it returns, so a check on the next line
// already sees the result. The argument button is the one that caused the event, buttons those
// held after it, hence NoButton with LeftButton for a move and the reverse for a release. The
// point is in box coordinates and may lie outside the box.
void SendMouse(QWidget* box, QEvent::Type type, QPoint p, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
    QMouseEvent event(type, p, box->mapToGlobal(p), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(box, &event);
}

void Press(QWidget* box, QPoint p) {
    SendMouse(box, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
}

// Qt gives no causing button for a move; the held left button is what marks this one as part of a
// drag.
void DragTo(QWidget* box, QPoint p) {
    SendMouse(box, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
}

void Release(QWidget* box, QPoint p) {
    SendMouse(box, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
}

// Press, DragTo and Release stay separate so that tests can look at the window in the middle of a
// drag; this runs them in the order a real mouse would.
void Drag(QWidget* box, QPoint from, QPoint to) {
    Press(box, from);
    DragTo(box, to);
    Release(box, to);
}

// Whether box pixel (x, y) lies on the outline of the rectangle l..r - 1, t..b - 1.
bool OnRectangle(int x, int y, int l, int t, int r, int b) {
    // The right and bottom bounds are exclusive: for 8, 8, 40, 20 the outline lies on columns 8
    // and 39 and rows 8 and 19.
    const bool inX = x >= l && x < r, inY = y >= t && y < b;
    return (inX && (y == t || y == b - 1)) || (inY && (x == l || x == r - 1));
}

// The tests' coordinates rest on zoom 4: box pixel p lies in image pixel p / 4 rounded down, so a
// press at (10, 10) hits image pixel (2, 2).
class MainSelectionTest : public MainWindowTest {
protected:
    // A 40 x 30 Grey32 image shown at zoom 4 (a 160 x 120 paint box).
    TfrmMain& WindowWithGreyImage() {
        TfrmMain& w = NewWindow();
        const std::string name = (Files.Path() / "grey.fit").string();
        MakeImageFile(TKindFile::Grey32, name, 40, 30);
        w.OpenImage(name);
        w.Action("acnViewZoom7")->trigger(); // 4 : 1
        EXPECT_EQ(w.Zoom(), 4.0f);
        EXPECT_EQ(w.PaintBox1->size(), QSize(160, 120));
        return w;
    }

    // Returning the enabled names as a set lets one comparison catch both a missing command and
    // one enabled by mistake. A window must have been opened first.
    std::set<std::string> SelectionCommands() const {
        std::set<std::string> enabled;
        for (const char* name : {"acnEditCrop", "acnImageSurfacePlot", "acnImageLinePlot"})
            if (Window->Action(name)->isEnabled()) enabled.insert(name);
        return enabled;
    }
};

using Names = std::set<std::string>;

} // namespace

TEST_F(MainSelectionTest, EachToolEnablesItsCommandsAndAnotherToolRemovesTheSelection) {
    TfrmMain& w = WindowWithGreyImage();
    QWidget* box = w.PaintBox1;
    EXPECT_EQ(w.SelectionTool(), stRectangle);
    EXPECT_EQ(SelectionCommands(), Names{});

    Press(box, {10, 10});
    DragTo(box, {41, 22});
    // 41 / 4 gives column 10 and 22 / 4 row 5; the width 10 - 2 and height 5 - 2 leave the end
    // pixel out.
    EXPECT_EQ(Panel(spHint), "Selection: [2, 2] - [10, 5] W: 8 H:3");
    EXPECT_TRUE(w.Selection1->Dragging());
    Release(box, {41, 22});
    EXPECT_EQ(Panel(spHint), "");
    EXPECT_TRUE(w.HasSelection());
    EXPECT_EQ(w.Selection1->State().Start, (TSelPoint{2, 2}));
    EXPECT_EQ(w.Selection1->State().End, (TSelPoint{10, 5}));
    EXPECT_EQ(SelectionCommands(), (Names{"acnEditCrop", "acnImageSurfacePlot"}));

    w.Action("acnEditSelectHorzLine")->trigger();
    EXPECT_EQ(w.SelectionTool(), stHorzLine);
    EXPECT_FALSE(w.HasSelection());
    EXPECT_EQ(SelectionCommands(), Names{});

    Drag(box, {30, 50}, {90, 70});
    EXPECT_TRUE(w.HasSelection());
    // ImageEnd is the image pixel under the release, 90 / 4 = 22 and 70 / 4 = 17, even though the
    // tool selects a horizontal line.
    EXPECT_EQ(w.Selection1->State().ImageEnd, (TSelPoint{22, 17}));
    EXPECT_EQ(SelectionCommands(), (Names{"acnImageLinePlot"}));

    // A click with the rectangle tool leaves nothing selected.
    w.Action("acnEditSelectRect")->trigger();
    Drag(box, {30, 50}, {30, 50});
    EXPECT_FALSE(w.HasSelection());
    EXPECT_EQ(SelectionCommands(), Names{});
}

TEST_F(MainSelectionTest, SelectionCommandsNeedAProcessingKind) {
    TfrmMain& w = NewWindow();
    const std::string name = (Files.Path() / "rgba.png").string();
    MakeImageFile(TKindFile::RGBA32, name, 40, 30);
    w.OpenImage(name);
    Drag(w.PaintBox1, {5, 5}, {30, 20});
    EXPECT_TRUE(w.HasSelection());
    // A selection alone is not enough: on this RGBA image the drag does select, yet crop and both
    // plots stay disabled.
    EXPECT_EQ(SelectionCommands(), Names{});
}

TEST_F(MainSelectionTest, InvertingOutlineWhileDraggingThenMarchingAnts) {
    TfrmMain& w = WindowWithGreyImage();
    QWidget* box = w.PaintBox1;
    // Grabbed before the press, this is the reference without an outline for the comparisons
    // below.
    const QImage picture = box->grab().toImage();

    Press(box, {10, 10});
    DragTo(box, {41, 22});
    const QImage dragging = box->grab().toImage();
    // The 60 x 40 area reaches beyond the outline, so pixels inside and outside the rectangle are
    // checked to be untouched too. Selection (2, 2) to (10, 5) times 4 gives the bounds 8, 8, 40,
    // 20.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) {
            const QRgb base = picture.pixel(x, y);
            const QRgb expected =
                OnRectangle(x, y, 8, 8, 40, 20)
                    ? qRgb(255 - qRed(base), 255 - qGreen(base), 255 - qBlue(base))
                    : base;
            ASSERT_EQ(dragging.pixel(x, y), expected) << x << ", " << y;
        }

    Release(box, {41, 22});
    ASSERT_TRUE(w.Selection1->Timer()->isActive());
    EXPECT_EQ(w.Selection1->Timer()->interval(), 50);
    const QImage ants = box->grab().toImage();
    std::set<QRgb> outlineColours;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) {
            if (OnRectangle(x, y, 8, 8, 40, 20))
                outlineColours.insert(ants.pixel(x, y));
            else
                ASSERT_EQ(ants.pixel(x, y), picture.pixel(x, y)) << x << ", " << y;
        }
    EXPECT_EQ(outlineColours, (std::set<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)}));

    // The ants move: a later phase draws the outline differently.
    const int phase = w.Selection1->AntPhase();
    // The waiting macro runs the event loop, which the timer needs in order to fire; a plain loop
    // would never see the phase change.
    QTRY_VERIFY(w.Selection1->AntPhase() != phase);
    const QImage later = box->grab().toImage();
    bool moved = false;
    for (int x = 8; x < 40; ++x)
        moved |= later.pixel(x, 8) != ants.pixel(x, 8);
    // One differing pixel along the top edge is enough, since neighbouring phases may share many
    // colours.
    EXPECT_TRUE(moved);

    // The next press starts afresh: the old outline is gone.
    Press(box, {100, 100});
    const QImage cleared = box->grab().toImage();
    for (int x = 0; x < 60; ++x)
        ASSERT_EQ(cleared.pixel(x, 8), picture.pixel(x, 8)) << x;
    // Checked before the release, so it is the press itself that stops the ants.
    EXPECT_FALSE(w.Selection1->Timer()->isActive());
    Release(box, {100, 100});
}

TEST_F(MainSelectionTest, ReleaseOutsideThePaintBoxKeepsTheSelectionInsideTheImage) {
    TfrmMain& w = WindowWithGreyImage();
    Press(w.PaintBox1, {100, 100});
    DragTo(w.PaintBox1, {400, -50});
    EXPECT_EQ(Panel(spHint), "Selection: [25, 25] - [39, 0] W: 14 H:25");
    Release(w.PaintBox1, {400, -50});
    // Start and End are put in order whichever way the drag went: the drag upwards makes row 0 the
    // start and row 25 the end. End may equal the image width, 40, because it is exclusive, while
    // ImageEnd stays on the last real column, 39.
    EXPECT_EQ(w.Selection1->State().Start, (TSelPoint{25, 0}));
    EXPECT_EQ(w.Selection1->State().End, (TSelPoint{40, 25}));
    EXPECT_EQ(w.Selection1->State().ImageEnd, (TSelPoint{39, 0}));
}

TEST_F(MainSelectionTest, CropToSelectionCropsAndDropsTheUndoState) {
    TfrmMain& w = WindowWithGreyImage();
    const float topLeft = w.Image()->GetGrey32(2, 2);
    const float bottomRight = w.Image()->GetGrey32(9, 4);
    ASSERT_TRUE(SaveUndo(*w.Image(), w.UndoState));
    // The undo state and its command are set up by hand, so that the checks after the crop show
    // both being dropped rather than never having been there.
    w.Action("acnEditUndo")->setEnabled(true);

    Drag(w.PaintBox1, {10, 10}, {41, 22});
    ASSERT_TRUE(w.Action("acnEditCrop")->isEnabled());
    w.Action("acnEditCrop")->trigger();

    ASSERT_EQ(w.Image()->Width, 8);
    ASSERT_EQ(w.Image()->Height, 3);
    EXPECT_EQ(w.Image()->GetGrey32(0, 0), topLeft);
    // Source pixel (9, 4) less the selection's start (2, 2) lands at (7, 2), the last pixel of the
    // 8 x 3 result.
    EXPECT_EQ(w.Image()->GetGrey32(7, 2), bottomRight);
    EXPECT_EQ(w.PaintBox1->size(), QSize(32, 12));
    EXPECT_EQ(Panel(spImageInfo), "8 x 3 x 32 BPP");
    EXPECT_FALSE(w.UndoState.Holding());
    EXPECT_FALSE(w.Action("acnEditUndo")->isEnabled());
    EXPECT_FALSE(w.HasSelection());
    EXPECT_EQ(SelectionCommands(), Names{});
}

TEST_F(MainSelectionTest, MagnifyingGlassFollowsTheLeftButton) {
    TfrmMain& w = WindowWithGreyImage();
    w.Action("acnViewMagGlass")->trigger();
    TfrmMagGlass* glass = w.frmMagGlass;
    ASSERT_TRUE(glass->isVisible());
    EXPECT_FALSE(glass->cmbZoom->isEnabled());
    // The picture before any press, kept to show that a press changes it and that opening an image
    // brings it back.
    const QImage waiting = glass->Picture();

    Press(w.PaintBox1, {12, 12});
    EXPECT_NE(glass->Picture(), waiting);
    EXPECT_TRUE(glass->cmbZoom->isEnabled());
    // "200%" around (3, 3) of a 40 x 30 image: all of it but the last column and row.
    const TScreenBitmap& bitmap = w.Image()->ScreenBitmap;
    // The screen bitmap holds three bytes a pixel in the order blue, green, red, so the indices
    // run backwards for qRgb.
    const std::uint8_t* p = bitmap.Row(0);
    EXPECT_EQ(glass->Picture().pixel(0, 0), qRgb(p[2], p[1], p[0]));

    // At "3200%" the glass shows 6 x 6 pixels; at (37, 27) they are pushed back from the image's
    // edges to columns 33..38 and rows 23..28.
    glass->cmbZoom->setCurrentIndex(4);
    // The move redraws the glass at the zoom just chosen; 150 / 4 and 110 / 4 give the pixel (37,
    // 27).
    DragTo(w.PaintBox1, {150, 110});
    const std::uint8_t* q = bitmap.Row(23) + 33 * 3;
    EXPECT_EQ(glass->Picture().pixel(0, 0), qRgb(q[2], q[1], q[0]));
    // The glass's last pixel, (199, 199), must show the last column and row of the 6 x 6 block: 33
    // + 5 = 38 and 23 + 5 = 28.
    const std::uint8_t* r = bitmap.Row(28) + 38 * 3;
    EXPECT_EQ(glass->Picture().pixel(199, 199), qRgb(r[2], r[1], r[0]));
    Release(w.PaintBox1, {150, 110});

    // A new image resets the glass.
    w.OpenImage((Files.Path() / "grey.fit").string());
    EXPECT_EQ(glass->Picture(), waiting);
}
