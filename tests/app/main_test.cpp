// The main window driven offscreen: opening each kind, fitting and zooming, stepping through a
// folder, the pixel read-out and a failed open.
#include "MainWindowFixture.h"
#include "app/CommandTable.h"
#include "app/PaintBox.h"
#include "app/ZoomForm.h"
#include "view/KivSpin.h"
#include "view/kivbar.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusTipEvent>
#include <QTest>
#include <QToolBar>
#include <QWheelEvent>
#include <filesystem>
#include <functional>

using namespace qv;
using namespace qv::test;

namespace {

// Builds the set of action names that should be enabled for this image by putting its state
// through qv::UpdateActions, the same rule function the window is held to. A comparison with
// EnabledActions() therefore shows that the window applies the rules to its current image, not
// that the rules themselves are right.
std::set<std::string> Expected(const TFImage& image) {
    TActionState s;
    s.ImageEmpty = image.Dib == nullptr;
    s.BPP = image.BPP;
    s.IsGrey = image.IsGrey;
    // Both fixed answers are assumptions about the test: the image's folder has files, and no
    // picture is on the clipboard. With an empty image the first one does not matter, as the
    // failed open below still expects acnImageNext to be disabled.
    s.FolderFilesEmpty = false;
    s.ClipboardHasImage = false;
    std::set<std::string> names;
    for (std::string_view n : qv::UpdateActions(s))
        names.insert(std::string(n));
    return names;
}

// Takes p in the widget's own coordinates and moves with no button held, so the window sees plain
// hovering and no drag.
void MoveOver(QWidget* widget, QPoint p) {
    QMouseEvent move(QEvent::MouseMove, p, widget->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // sendEvent delivers before it returns, so callers can read the status panels on the next
    // line, and the event may live on the stack.
    QApplication::sendEvent(widget, &move);
}

} // namespace

TEST_F(MainWindowTest, StartsEmptyWithTheCommandTable) {
    TfrmMain& w = NewWindow();
    EXPECT_EQ(w.objectName(), "frmMain");
    EXPECT_EQ(w.windowTitle(), "Quorvel Image 3.0 Pro");
    EXPECT_EQ(w.StatusBar1->PanelCount(), 7);
    const int widths[] = {300, 150, 75, 125, 200, 200, 50};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(w.StatusBar1->PanelWidth(i), widths[i]);
    // Walks the whole command table, so a new command is checked here without a change to the
    // test. A missing action ends the test at the ASSERT, because the lines after it dereference
    // the pointer.
    for (const TCommand& c : Commands()) {
        QAction* a = w.Action(c.Name);
        ASSERT_NE(a, nullptr) << c.Name;
        EXPECT_EQ(a->text().toStdString(), c.Caption);
        EXPECT_EQ(a->statusTip().toStdString(), c.LongHint);
        EXPECT_EQ(a->property("tag").toInt(), c.Tag);
    }
    EXPECT_EQ(w.Action("acnViewZoomIn")->shortcut(),
              QKeySequence(Qt::KeypadModifier | Qt::Key_Plus));
    EXPECT_EQ(w.Action("acnViewZoomOut")->shortcut(),
              QKeySequence(Qt::KeypadModifier | Qt::Key_Minus));
    EXPECT_EQ(w.Action("acnFileOpen")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_EQ(w.Action("acnEditCopy")->toolTip(), "Copy");
    // The count takes in every action of the tool bar, and a separator is an action too.
    EXPECT_EQ(w.ToolBar1->actions().size(), 33);
    ASSERT_NE(w.mnuRecent, nullptr);
    EXPECT_EQ(w.mnuRecent->title(), "Open &Recent");
    // No image: the commands that need none, Paste only with a picture on the clipboard.
    EXPECT_EQ(EnabledActions(), Expected(*w.Image()));
    EXPECT_TRUE(w.Action("acnFileAcquire")->isEnabled());
    EXPECT_FALSE(w.Action("acnEditPaste")->isEnabled());
    EXPECT_FALSE(w.Action("acnFileSave")->isEnabled());
    // The long hint of the command under the mouse goes to panel 0.
    w.Action("acnFileOpen")->showStatusText(w.ToolBar1);
    EXPECT_EQ(Panel(spHint), "Open a file");
}

// One window opens all nine files in turn, so each case also shows that the caption, panels and
// commands of the file before it were replaced.
TEST_F(MainWindowTest, OpensEachKindWithCaptionStatusReadOutAndCommands) {
    struct Case {
        TKindFile Kind;
        const char* File;
        const char* Info;
        const char* PixelAt3_2; // panel 4 over pixel (3, 2)
    };
    // The last column depends on what MakeImageFile paints at (3, 2), so a change to its pattern
    // changes these strings. An empty string means that this kind gives no read-out. Spaces count:
    // the palette and colour texts start with one, the grey texts do not.
    const Case cases[] = {
        {TKindFile::Pal4, "p4.bmp", "16 x 8 x 4 BPP", ""},
        {TKindFile::Pal8, "p8.bmp", "16 x 8 x 8 BPP", " (47)  [R: 141, G: 208, B: 47]"},
        {TKindFile::Colour16, "c16.bmp", "16 x 8 x 16 BPP", ""},
        {TKindFile::RGB24, "rgb.png", "16 x 8 x 24 BPP", " [R: 2, G: 3, B: 47]"},
        {TKindFile::RGBA32, "rgba.png", "16 x 8 x 32 BPP", ""},
        {TKindFile::RGB48, "rgb48.tif", "16 x 8 x 48 BPP", " [R: 2350, G: 3, B: 2]"},
        {TKindFile::RGBF96, "f.hdr", "16 x 8 x 96 BPP", " [R: 1.0000, G: 1.0000, B: 3.0000]"},
        {TKindFile::Grey16, "g16.fits", "16 x 8 x 16 BPP", "[470]"},
        {TKindFile::Grey32, "g32.fit", "16 x 8 x 32 BPP", "[11.750]"},
    };
    TfrmMain& w = NewWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File);
        const std::string name = Files.File(c.File);
        MakeImageFile(c.Kind, name, 16, 8);
        w.OpenImage(name);
        EXPECT_EQ(w.windowTitle().toStdString(), "Quorvel Image 3.0 Pro - " + name);
        EXPECT_EQ(w.CurrentName(), name);
        EXPECT_EQ(Panel(spImageInfo), c.Info);
        EXPECT_EQ(Panel(spZoom), "100%");
        EXPECT_EQ(EnabledActions(), Expected(*w.Image()));
        // At 100% the paint box is exactly as large as the picture, so widget coordinates equal
        // pixel coordinates in the move below.
        EXPECT_EQ(w.PaintBox1->size(), QSize(16, 8));
        MoveOver(w.PaintBox1, QPoint(3, 2));
        EXPECT_EQ(Panel(spPosition), "X: 3, Y: 2");
        EXPECT_EQ(Panel(spPixel), c.PixelAt3_2);
        // The event goes to the viewport and not to the paint box, which covers only 16 x 8 of it.
        // Leaving the picture must clear both panels.
        MoveOver(w.ScrollBox1->viewport(), QPoint(400, 300)); // beside the picture
        EXPECT_EQ(Panel(spPosition), "");
        EXPECT_EQ(Panel(spPixel), "");
    }
    EXPECT_TRUE(Messages.Texts().empty());
    EXPECT_EQ(w.RecentFiles().size(), 8u); // nine files opened, eight kept
    // The newest file comes first, and the menu has one entry for each name kept.
    EXPECT_EQ(w.RecentFiles().front(), Files.File("g32.fit"));
    EXPECT_EQ(w.mnuRecent->actions().size(), 8);
}

TEST_F(MainWindowTest, FitsLargePicturesAndZoomsAlongTheTable) {
    TfrmMain& w = NewWindow();
    // Set before the open, which fits the picture to this room. The tighter side decides: 700 /
    // 4000 is 17.5% but 400 / 3000 is 13.33%, which makes the picture 533 x 400.
    SetFitRoom(700, 400);
    const std::string big = Files.File("big.bmp"), small = Files.File("small.bmp");
    MakeImageFile(TKindFile::Pal8, big, 4000, 3000);
    MakeImageFile(TKindFile::Pal8, small, 200, 100);

    w.OpenImage(big);
    EXPECT_EQ(Panel(spZoom), "13.33%");
    // A fitted zoom need not be a step of the table, but it still gets an index from which
    // stepping goes on: here 1, with 25% as the next step up.
    EXPECT_EQ(w.ZoomIndex(), 1);
    EXPECT_EQ(w.PaintBox1->size(), QSize(533, 400));
    w.Action("acnViewZoomIn")->trigger();
    EXPECT_EQ(Panel(spZoom), "25%");
    EXPECT_EQ(w.PaintBox1->size(), QSize(1000, 750));

    w.SetCustomZoom(2400);
    EXPECT_EQ(w.ZoomIndex(), 15);
    w.Action("acnViewZoomOut")->trigger();
    EXPECT_EQ(Panel(spZoom), "1200%");

    // The number in the name is not a factor: acnViewZoom1 gives 6.25%, not 100%. The width is
    // 4000 / 16 = 250.
    w.Action("acnViewZoom1")->trigger();
    EXPECT_EQ(Panel(spZoom), "6.25%");
    EXPECT_EQ(w.PaintBox1->size(), QSize(250, 188)); // 187.5 rounds to even
    w.Action("acnViewZoom8")->trigger();
    EXPECT_EQ(Panel(spZoom), "800%");
    // Fitting starts again from the room and the picture size, so the 800% set just before has no
    // influence on it.
    w.Action("acnViewFitToWindow")->trigger();
    EXPECT_EQ(Panel(spZoom), "13.33%");

    // The wheel over the picture zooms instead of scrolling.
    QWheelEvent up(QPointF(5, 5), w.ScrollBox1->viewport()->mapToGlobal(QPointF(5, 5)), QPoint(),
                   QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w.ScrollBox1->viewport(), &up);
    EXPECT_EQ(Panel(spZoom), "25%");
    // An angle delta of 120 is one notch of a usual wheel. The same event is sent twice, which
    // works because sendEvent does not take ownership. Two notches lead from 25% to 6.25%, so one
    // table step lies between them.
    QWheelEvent down(QPointF(5, 5), w.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w.ScrollBox1->viewport(), &down);
    QApplication::sendEvent(w.ScrollBox1->viewport(), &down);
    EXPECT_EQ(Panel(spZoom), "6.25%");

    // The custom zoom dialog, driven by its controls.
    WhenShown<TfrmZoom>([](TfrmZoom* form) {
        // Runs while the trigger below has the dialog open. It has to be registered before that
        // trigger, since the checks right after it already expect the new zoom.
        form->edtZoom->SetValue(150);
        form->btnOK->click();
    });
    w.Action("acnViewZoomCustom")->trigger();
    EXPECT_EQ(Panel(spZoom), "150%");
    // 150% has the same index as 100% in the last check of this test, so the index alone does not
    // tell the zoom; the panel text does.
    EXPECT_EQ(w.ZoomIndex(), 6);

    // At 200 x 100 the picture would fit the room at 350%, yet it opens at 100%: opening shrinks a
    // picture to fit but does not enlarge it. The custom 150% is not carried over either.
    w.OpenImage(small);
    EXPECT_EQ(Panel(spZoom), "100%");
    EXPECT_EQ(w.ZoomIndex(), 6);
}

// The zoom keys as a user presses them on the window: the keypad's + and -, Ctrl with +, = or -,
// and Ctrl+0 to fit. On the desktop the keyboard layer leaves the keypad out when it matches
// shortcuts, so a keypad + arrives as a plain +: both are pressed here.
TEST_F(MainWindowTest, ZoomKeysStepAndFit) {
    TfrmMain& w = NewWindow();
    SetFitRoom(700, 400);
    const std::string big = Files.File("big.bmp");
    MakeImageFile(TKindFile::Pal8, big, 4000, 3000);
    w.OpenImage(big);
    w.activateWindow();
    // Qt matches window shortcuts only in an active window, so without this wait the key presses
    // could go nowhere.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    ASSERT_EQ(Panel(spZoom), "13.33%");
    const struct {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        // The zoom expected after this press, counted from the row before it. The rows form one
        // chain that starts at the fitted 13.33%, so adding, removing or moving one changes what
        // the later rows must say.
        const char* Zoom;
    } presses[] = {
        {Qt::Key_Plus, Qt::KeypadModifier, "25%"},   {Qt::Key_Plus, Qt::ControlModifier, "50%"},
        {Qt::Key_Equal, Qt::ControlModifier, "67%"}, {Qt::Key_Minus, Qt::ControlModifier, "50%"},
        {Qt::Key_Minus, Qt::KeypadModifier, "25%"},  {Qt::Key_0, Qt::ControlModifier, "13.33%"},
        {Qt::Key_Plus, Qt::NoModifier, "25%"},       {Qt::Key_Plus, Qt::NoModifier, "50%"},
        {Qt::Key_Minus, Qt::NoModifier, "25%"},      {Qt::Key_F7, Qt::NoModifier, "13.33%"},
    };
    for (const auto& p : presses) {
        QTest::keyClick(&w, p.Key, p.Modifiers);
        EXPECT_EQ(Panel(spZoom).toStdString(), p.Zoom)
            << QKeySequence(QKeyCombination(p.Modifiers, p.Key)).toString().toStdString();
    }
    // The menu shows the keypad key.
    EXPECT_EQ(w.Action("acnViewZoomIn")->shortcut(),
              QKeySequence(Qt::KeypadModifier | Qt::Key_Plus));
}

TEST_F(MainWindowTest, NextAndPreviousWrapAroundTheFolder) {
    // The widths follow the first letter, 4 for a, 5 for b and 7 for d. The text file sits between
    // the images to show that the folder list leaves it out.
    for (const char* n : {"a.fit", "b.png", "c.txt", "d.bmp"}) {
        if (std::string(n) == "c.txt")
            WriteAll(Files.File(n), "not an image");
        else
            MakeImageFile(n[0] == 'a'   ? TKindFile::Grey16
                          : n[0] == 'b' ? TKindFile::RGB24
                                        : TKindFile::Pal8,
                          Files.File(n), 4 + n[0] - 'a', 4);
    }
    TfrmMain& w = NewWindow();
    w.OpenImage(Files.File("b.png"));
    const std::vector<std::string> files = w.FolderFiles();
    ASSERT_EQ(files.size(), 3u);
    const int first = w.FolderIndex();
    // Ends the test on a negative index, which the cast below would turn into a huge subscript.
    ASSERT_GE(first, 0);
    EXPECT_EQ(files[static_cast<std::size_t>(first)], Files.File("b.png"));
    // Forward through every file back to the start, then backwards past the start.
    for (int step = 1; step <= 3; ++step) {
        w.Action("acnImageNext")->trigger();
        // Wraps with the remainder: if b.png has index 1, the three steps expect 2, 0 and 1,
        // ending where they began.
        const std::size_t expected = static_cast<std::size_t>((first + step) % 3);
        EXPECT_EQ(w.CurrentName(), files[expected]);
        EXPECT_EQ(w.windowTitle().toStdString(), "Quorvel Image 3.0 Pro - " + files[expected]);
    }
    w.Action("acnImagePrevious")->trigger();
    // One step back, written as + 2 so that the remainder cannot be negative: from index 0 it
    // gives 2.
    EXPECT_EQ(w.CurrentName(), files[static_cast<std::size_t>((first + 2) % 3)]);
    EXPECT_EQ(w.FolderFiles(), files); // never rescanned
    // Stepping shows other files but adds none to the recent list; only the file opened by name is
    // there.
    EXPECT_EQ(w.RecentFiles().size(), 1u);

    // A folder with one image still steps: onto the same file.
    TTempDir lone;
    MakeImageFile(TKindFile::RGB24, lone.File("only.png"), 3, 3);
    w.OpenImage(lone.File("only.png"));
    EXPECT_TRUE(w.Action("acnImageNext")->isEnabled());
    w.Action("acnImageNext")->trigger();
    EXPECT_EQ(w.CurrentName(), lone.File("only.png"));
    EXPECT_EQ(Panel(spImageInfo), "3 x 3 x 24 BPP");
}

TEST_F(MainWindowTest, NextAndPreviousGoInNaturalNameOrder) {
    // frame1 to frame12, one with a capital, made in an order that is natural neither way; a dozen
    // names leave little chance that the folder lists them in natural order by itself.
    std::vector<std::string> natural;
    // Numbers and the capital both matter here. Plain character order would put Frame2 before all
    // the others and frame10 before frame3.
    for (int i = 1; i <= 12; ++i)
        natural.push_back((i == 2 ? "Frame" : "frame") + std::to_string(i) + ".fits");
    // These are indices into the vector, each from 0 to 11 once, so 0 makes frame1.fits.
    for (int i : {7, 2, 11, 0, 9, 4, 1, 10, 5, 8, 3, 6})
        MakeImageFile(TKindFile::Grey16, Files.File(natural[std::size_t(i)]), 3, 3);
    TfrmMain& w = NewWindow();
    w.OpenImage(Files.File("frame1.fits"));
    for (std::size_t step = 1; step <= natural.size(); ++step) {
        w.Action("acnImageNext")->trigger();
        // The vector starts at frame1, the open file, so step 1 expects frame2. Step 12 gives 12 %
        // 12 = 0, the wrap back to frame1.
        EXPECT_EQ(w.CurrentName(), Files.File(natural[step % natural.size()]));
    }
    w.Action("acnImagePrevious")->trigger();
    EXPECT_EQ(w.CurrentName(), Files.File("frame12.fits"));
}

// Files that cannot be read are passed over without a message, both ways; when nothing else can
// be read the current image stays.
TEST_F(MainWindowTest, NextAndPreviousSkipUnreadableFilesAndKeepTheImage) {
    for (const char* n : {"a.png", "b.png", "c.png"})
        MakeImageFile(TKindFile::RGB24, Files.File(n), 5, 5);
    // A complete PNG signature with no chunks after it: the file looks like a PNG by name and by
    // its first bytes, and fails only when it is read.
    WriteAll(Files.File("broken.png"), "\x89PNG\r\n\x1a\n and nothing after");
    WriteAll(Files.File("empty.fits"), "");
    TfrmMain& w = NewWindow();
    w.OpenImage(Files.File("a.png"));
    const std::vector<std::string> files = w.FolderFiles();
    // Both unreadable files are in the list. They are found out only when a step tries to load
    // them, which is why stepping has to skip.
    ASSERT_EQ(files.size(), 5u);
    auto readable = [](const std::string& f) {
        return f.ends_with("/a.png") || f.ends_with("/b.png") || f.ends_with("/c.png");
    };
    // Round the folder both ways: each step lands on the next readable file in its direction.
    for (bool forward : {true, false}) {
        // Four steps among three readable files pass the end of the list in either direction. The
        // count also decides where the test stands afterwards: forward ends on b.png, then
        // backward ends on a.png, the one file that the removal below does not name.
        for (int step = 0; step < 4; ++step) {
            const int from = w.FolderIndex();
            int expected = from;
            // Adding 4 modulo 5 is one step back without a negative value, so 0 leads to 4. The
            // search ends because the current file itself is readable.
            do
                expected = forward ? (expected + 1) % 5 : (expected + 4) % 5;
            while (!readable(files[static_cast<std::size_t>(expected)]));
            w.Action(forward ? "acnImageNext" : "acnImagePrevious")->trigger();
            EXPECT_EQ(w.FolderIndex(), expected);
            EXPECT_EQ(w.CurrentName(), files[static_cast<std::size_t>(expected)]);
            EXPECT_EQ(Panel(spImageInfo), "5 x 5 x 24 BPP");
        }
    }
    EXPECT_TRUE(Messages.Texts().empty());

    // Only the current file was readable, and it is gone from the disk now: the image stays.
    for (const char* n : {"b.png", "c.png"})
        std::filesystem::remove(Files.File(n));
    const std::string current = w.CurrentName();
    // A sample of the picture taken while its file still exists, to prove later that the pixels in
    // memory are the same and not merely that some image is there.
    const TBGR pixel = w.Image()->GetPixel24(1, 1);
    std::filesystem::remove(current);
    w.Action("acnImageNext")->trigger();
    EXPECT_EQ(w.CurrentName(), current);
    ASSERT_NE(w.Image()->Dib, nullptr);
    EXPECT_EQ(w.Image()->GetPixel24(1, 1), pixel);
    // The failure shows in the hint panel only; the last check makes sure that no message was
    // raised.
    EXPECT_EQ(Panel(spHint), "Could not open image.");
    EXPECT_EQ(Panel(spImageInfo), "5 x 5 x 24 BPP");
    EXPECT_TRUE(w.Action("acnProcessLevels")->isEnabled());
    EXPECT_TRUE(Messages.Texts().empty());
}

// The read-out tells the pixel under the mouse; once the image changes it no longer does.
TEST_F(MainWindowTest, PixelReadOutClearsWhenTheImageChanges) {
    TfrmMain& w = OpenKind(TKindFile::RGB24, "a.png");
    MakeImageFile(TKindFile::Grey16, Files.File("b.fits"), 6, 6);
    // The order matters: the undo needs the flip before it, and opening another file comes last
    // because it replaces the image.
    const std::function<void()> changes[] = {
        [&] { w.Action("acnImageFlipHorz")->trigger(); },
        [&] { w.Action("acnEditUndo")->trigger(); },
        [&] { w.Action("acnImageConvert32bit")->trigger(); },
        [&] { w.OpenImage(Files.File("b.fits")); },
    };
    for (const auto& change : changes) {
        MoveOver(w.PaintBox1, QPoint(3, 2));
        // The panels must hold text before the change, or the checks for empty ones would pass
        // without proving anything. Each change clears them, so the mouse is moved again in every
        // round.
        ASSERT_EQ(Panel(spPosition), "X: 3, Y: 2");
        ASSERT_NE(Panel(spPixel), "");
        w.SetModified(false);
        change();
        EXPECT_EQ(Panel(spPosition), "");
        EXPECT_EQ(Panel(spPixel), "");
    }
}

TEST_F(MainWindowTest, AFailedOpenLeavesNoCommandToRunOnTheEmptyImage) {
    TfrmMain& w = NewWindow();
    MakeImageFile(TKindFile::Grey16, Files.File("good.fits"), 8, 8);
    w.OpenImage(Files.File("good.fits"));
    // Makes sure that there are enabled commands for the failed open to disable.
    ASSERT_TRUE(w.Action("acnProcessLevels")->isEnabled());

    const std::string bad = Files.File("bad.abc");
    WriteAll(bad, "this is no picture at all");
    w.OpenImage(bad);
    EXPECT_EQ(Messages.Texts(),
              std::vector<std::string>{
                  bad + " cannot be opened because it is in an unrecognized file format."});
    EXPECT_EQ(Panel(spHint), "Could not open image.");
    EXPECT_EQ(Panel(spImageInfo), "");
    // Opening a file by name drops the old image when it fails, unlike stepping through the
    // folder, which keeps it.
    EXPECT_EQ(w.Image()->Dib, nullptr);
    EXPECT_EQ(EnabledActions(), Expected(*w.Image()));
    for (auto n :
         {"acnFileSave", "acnEditCopy", "acnProcessLevels", "acnImageNext", "acnViewZoomIn"})
        EXPECT_FALSE(w.Action(n)->isEnabled()) << n;

    // A FITS file that fails to read: its own message, the same state.
    Messages.Clear();
    // One FITS block of 2880 blanks, with the right extension but no header cards. The messages
    // are cleared first, since the one left by bad.abc would satisfy the last check.
    WriteAll(Files.File("cube.fits"), std::string(2880, ' '));
    w.OpenImage(Files.File("cube.fits"));
    EXPECT_EQ(Panel(spHint), "Could not open image.");
    EXPECT_FALSE(w.Action("acnFileSave")->isEnabled());
    EXPECT_FALSE(Messages.Texts().empty());
}

TEST_F(MainWindowTest, TheStatusBarSaysWhichPlaneOfACubeIsShown) {
    TfrmMain& w = NewWindow();
    // Three planes of 2 x 2 bytes: only the cfitsio reader takes them.
    std::string file;
    for (const char* text :
         {"SIMPLE  =                    T", "BITPIX  =                    8",
          "NAXIS   =                    3", "NAXIS1  =                    2",
          "NAXIS2  =                    2", "NAXIS3  =                    3", "END"}) {
        // FITS header cards are 80 characters each with no line ends, and header and data are each
        // filled up to a multiple of 2880 bytes, the header with blanks and the data with zeros.
        std::string card = text;
        card.resize(80, ' ');
        file += card;
    }
    file.resize(2880, ' ');
    // Twelve bytes for 2 x 2 x 3 samples, holding 0, 10, ... 110, so every sample tells its plane
    // and position.
    for (int i = 0; i < 12; ++i)
        file += static_cast<char>(i * 10);
    file.resize(2 * 2880, '\0');
    WriteAll(Files.File("cube.fits"), file);
    w.OpenImage(Files.File("cube.fits"));
    EXPECT_TRUE(Messages.Texts().empty());
    EXPECT_EQ(Panel(spHint), "Plane 1 of 3 shown.");
    // Pixel (1, 1) of the first plane is byte 1 * 2 + 1 = 3, which holds 30. The same pixel would
    // be 70 in the second plane and 110 in the third.
    EXPECT_EQ(w.Image()->GetGrey16(1, 1), 30);

    // The next file read plainly says nothing of planes.
    MakeImageFile(TKindFile::Grey16, Files.File("plain.fits"), 4, 4);
    w.OpenImage(Files.File("plain.fits"));
    EXPECT_EQ(Panel(spHint), "");
}
