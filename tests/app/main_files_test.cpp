// The main window's whole-image commands offscreen: saving each kind, the clipboard, the SANE test
// scanner, the settings kept across a restart and the display modes.
#include "MainWindowFixture.h"
#include "SaneTestDevice.h"
#include "app/JPGOptionsForm.h"
#include "app/PaintBox.h"
#include "app/ScanOptionsForm.h"
#include "app/TIFFOptionsForm.h"
#include "view/DisplayModeForm.h"
#include "view/KivSpin.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>

using namespace qv;
using namespace qv::test;

namespace {

// Reopens a saved file and compares its kind, size and every pixel's read-out with the original.
void ExpectSameImage(const TFImage& original, const std::string& name) {
    // The copy reports to a sink of its own, so messages from reopening it stay out of the
    // fixture's Messages, which the calling test expects to be empty.
    TRecordingSink sink;
    TFImage copy(sink);
    // The ASSERT macros end this helper at the first mismatch, which keeps a bad file from
    // printing a failure for each pixel; the caller still goes on to its next check.
    ASSERT_GE(copy.LoadFromFile(name), 0) << name;
    ASSERT_EQ(copy.Kind(), original.Kind()) << name;
    ASSERT_EQ(copy.Width, original.Width);
    ASSERT_EQ(copy.Height, original.Height);
    for (int y = 0; y < copy.Height; ++y)
        for (int x = 0; x < copy.Width; ++x) {
            ASSERT_EQ(copy.GetValue(x, y), original.GetValue(x, y)) << x << "," << y;
            // Both start at zero, so the comparison never reads indeterminate values, even if
            // GetRGB were to leave its result untouched.
            TRGB16 a{}, b{};
            copy.GetRGB(x, y, a);
            original.GetRGB(x, y, b);
            ASSERT_EQ(a, b) << x << "," << y;
        }
}

// Picks a display mode as the user does: the window applies it on activation.
void ChooseMode(TfrmDisplayMode* form, int mode) {
    // Setting the index from code does not make QComboBox emit activated(), which is kept for user
    // choices, so the signal is emitted by hand.
    form->cmbMode->setCurrentIndex(mode);
    emit form->cmbMode->activated(mode);
}

// Returns a deep copy of the rendered bitmap, so a later change of mode cannot alter bytes taken
// earlier. The length is stride times height and takes in any row padding; the stride is widened
// first so that the product is not computed in int.
QByteArray ScreenBytes(const TFImage& image) {
    const TScreenBitmap& s = image.ScreenBitmap;
    return QByteArray(reinterpret_cast<const char*>(s.Bits()), qsizetype(s.Stride()) * s.Height());
}

} // namespace

TEST_F(MainWindowTest, SavesEachKindByItsRoute) {
    TfrmMain& w = NewWindow();
    // One row is one save: a picture of Kind is generated as Source, opened, and saved as Target,
    // whose extension picks the format. The names differ between rows because all files share one
    // folder.
    struct Case {
        TKindFile Kind;
        const char* Source;
        const char* Target;
    };
    const Case cases[] = {
        {TKindFile::Grey16, "g16.fits", "g16copy.fts"},
        {TKindFile::Grey32, "g32.fits", "g32copy.fit"},
        {TKindFile::Grey16, "g16b.fits", "g16.tif"},
        {TKindFile::RGB48, "c48.tif", "c48copy.tiff"},
        {TKindFile::RGB24, "c24.png", "c24.bmp"},
        {TKindFile::Pal8, "p8.bmp", "p8.png"},
        {TKindFile::RGBA32, "c32.png", "c32copy.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Target);
        MakeImageFile(c.Kind, Files.File(c.Source), 9, 5);
        w.OpenImage(Files.File(c.Source));
        // Registered before SaveImageAs because the options dialog opens during that call. Deflate
        // is lossless, which the exact pixel comparison below depends on.
        WhenShown<TfrmTIFFOptions>([](TfrmTIFFOptions* form) {
            form->cmbCompression->setCurrentIndex(1); // Deflate
            form->btnOK->click();
        });
        EXPECT_TRUE(w.SaveImageAs(Files.File(c.Target)));
        // The window's image is still the one loaded from Source, so this compares the written
        // file with what was in memory when it was saved.
        ExpectSameImage(*w.Image(), Files.File(c.Target));
        // Every format names the window after the new file.
        EXPECT_EQ(w.windowTitle().toStdString(), "Quorvel Image 3.0 Pro - " + Files.File(c.Target));
    }
    EXPECT_TRUE(Messages.Texts().empty());

    // JPEG through its options dialog.
    MakeImageFile(TKindFile::RGB24, Files.File("photo.png"), 16, 16);
    w.OpenImage(Files.File("photo.png"));
    WhenShown<TfrmJPGOptions>([](TfrmJPGOptions* form) { form->btnOK->click(); });
    EXPECT_TRUE(w.SaveImageAs(Files.File("photo.jpg")));
    EXPECT_EQ(w.windowTitle().toStdString(), "Quorvel Image 3.0 Pro - " + Files.File("photo.jpg"));
    // Cancelled options save nothing and leave the caption.
    WhenShown<TfrmJPGOptions>([](TfrmJPGOptions* form) { form->btnCancel->click(); });
    // The target is a new name, so the missing file proves that nothing was written, and the
    // caption must still show the earlier photo.jpg.
    EXPECT_FALSE(w.SaveImageAs(Files.File("other.jpg")));
    EXPECT_FALSE(std::filesystem::exists(Files.File("other.jpg")));
    EXPECT_EQ(w.windowTitle().toStdString(), "Quorvel Image 3.0 Pro - " + Files.File("photo.jpg"));
    TFImage jpeg(Messages);
    // JPEG is lossy, so only loading and the image kind are checked here, not the pixels.
    EXPECT_GE(jpeg.LoadFromFile(Files.File("photo.jpg")), 0);
    EXPECT_EQ(jpeg.Kind(), TImageKind::RGB24);
}

TEST_F(MainWindowTest, SaveDialogOffersTheKindsFormatsAndDefaultsToJPEG) {
    TfrmMain& w = NewWindow();
    MakeImageFile(TKindFile::Grey16, Files.File("g.fits"), 6, 6);
    w.OpenImage(Files.File("g.fits"));
    QStringList offered;
    QString openedIn;
    const std::string folder = Files.Path().string();
    AcceptNextFileDialog(
        [&](QFileDialog* dialog) {
            dialog->setDirectory(QString::fromStdString(folder));
            // The name carries no extension. The refusal below speaks of noext.jpg, so the .jpg
            // was added while saving, although the filters offered for a grey image include no
            // JPEG entry.
            dialog->selectFile(QStringLiteral("noext"));
        },
        nullptr,
        [&](QFileDialog* dialog) {
            EXPECT_EQ(dialog->windowTitle(), "Save");
            offered = dialog->nameFilters();
            openedIn = dialog->directory().absolutePath();
        });
    // A grey picture cannot go into a JPEG: refused, named, before the JPEG options open.
    bool optionsShown = false;
    QTimer watch;
    watch.setInterval(10);
    // The timer fires inside the event loop of whatever dialog is open. Should the JPEG options
    // appear, it records that and rejects them, so the test fails on optionsShown instead of
    // waiting for input that never comes.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (TfrmJPGOptions* form = VisibleTopLevel<TfrmJPGOptions>(nullptr)) {
            optionsShown = true;
            form->reject();
        }
    });
    watch.start();
    w.Action("acnFileSaveAs")->trigger();
    EXPECT_FALSE(optionsShown);
    EXPECT_EQ(offered, (QStringList{"FITS Files (*.fit *.fits *.fts)", "TIFF Files (*.tif *.tiff)",
                                    "All Files (*)"}));
    EXPECT_EQ(openedIn.toStdString(), folder); // the image's own folder
    EXPECT_EQ(Messages.Texts(),
              std::vector<std::string>{Files.File("noext.jpg") +
                                       " cannot be saved: JPEG files cannot hold 16-bit grey "
                                       "images."});
    EXPECT_FALSE(std::filesystem::exists(Files.File("noext.jpg")));
    EXPECT_EQ(w.windowTitle().toStdString(), "Quorvel Image 3.0 Pro - " + Files.File("g.fits"));

    // Outside the format table the save is refused the same way.
    Messages.Clear();
    w.SaveImageAs(Files.File("x.hdr"));
    EXPECT_EQ(Messages.Texts(),
              std::vector<std::string>{Files.File("x.hdr") +
                                       " cannot be saved: no format that can be saved has the "
                                       "extension .HDR."});
}

TEST_F(MainWindowTest, ClipboardRoundTrip) {
    TfrmMain& w = NewWindow();
    // Holds only if the clipboard has no picture on it when the test starts.
    EXPECT_FALSE(w.Action("acnEditPaste")->isEnabled());
    MakeImageFile(TKindFile::RGB24, Files.File("c.png"), 7, 5);
    w.OpenImage(Files.File("c.png"));
    w.Action("acnEditCopy")->trigger();
    // Gives pending clipboard notifications their turn before the state of Paste is read; the same
    // is done after each clipboard change below.
    QApplication::processEvents();
    EXPECT_TRUE(w.Action("acnEditPaste")->isEnabled());

    // Pasting replaces the window's image, so the reference is loaded separately from the file.
    TRecordingSink sink;
    TFImage original(sink);
    ASSERT_GE(original.LoadFromFile(Files.File("c.png")), 0);
    w.Action("acnEditPaste")->trigger();
    EXPECT_EQ(w.CurrentName(), "Paste");
    EXPECT_EQ(w.windowTitle(), "Quorvel Image 3.0 Pro - Paste");
    EXPECT_EQ(Panel(spImageInfo), "7 x 5 x 24 BPP");
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(w.Image()->GetPixel24(x, y), original.GetPixel24(x, y));
    EXPECT_TRUE(w.Action("acnImageConvert32bit")->isEnabled()); // a colour command

    w.Action("acnEditClearClipboard")->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(w.Action("acnEditPaste")->isEnabled());
    // Text on the clipboard is no picture.
    QGuiApplication::clipboard()->setText(QStringLiteral("words"));
    QApplication::processEvents();
    EXPECT_FALSE(w.Action("acnEditPaste")->isEnabled());
    EXPECT_TRUE(Messages.Texts().empty());
}

TEST_F(MainWindowTest, AcquiresFromTheSaneTestDevice) {
    // Set up before the window and before Acquire, so the test source is there when sources are
    // listed.
    TSaneTestDevice device;
    TfrmMain& w = NewWindow();
    QStringList listed;
    // Choosing a source and setting its options both happen within the one trigger() below, so
    // both handlers are registered ahead of it. QDialog alone would match other dialogs too; the
    // object name narrows it to the source list.
    WhenShown<QDialog>(
        [&](QDialog* dialog) {
            auto* list = dialog->findChild<QListWidget*>("lstSources");
            for (int i = 0; i < list->count(); ++i)
                listed << list->item(i)->text();
            list->setCurrentRow(0);
            dialog->findChild<QPushButton*>("btnOK")->click();
        },
        "frmSelectSource");
    // Then the device's own options: a grey scan of 4 x 3 mm at 254 dpi.
    WhenShown<TfrmScanOptions>([](TfrmScanOptions* options) {
        qobject_cast<QComboBox*>(options->Control("mode"))->setCurrentText("Gray");
        qobject_cast<QComboBox*>(options->Control("depth"))->setCurrentText("8");
        // 254 dpi is 254 / 25.4 = 10 pixels per millimetre, so an area of 4 x 3 mm gives 40 x 30
        // pixels. With depth 8 in Gray mode, that is the "40 x 30 x 8 BPP" expected from the
        // panel.
        const std::pair<const char*, double> numbers[] = {
            {"resolution", 254}, {"tl-x", 0}, {"tl-y", 0}, {"br-x", 4}, {"br-y", 3}};
        for (const auto& [name, value] : numbers)
            qobject_cast<QDoubleSpinBox*>(options->Control(name))->setValue(value);
        options->btnOK->click();
    });
    // No source chosen yet: Acquire asks for one first.
    w.Action("acnFileAcquire")->trigger();
    // Asserted first because the handler picks row 0, and the source index of 0 checked next means
    // little if the list was empty.
    ASSERT_FALSE(listed.isEmpty());
    EXPECT_EQ(w.TwainSource(), 0);
    EXPECT_EQ(w.AcquireCount(), 1);
    EXPECT_EQ(w.CurrentName(), "From TWAIN Device");
    EXPECT_EQ(w.windowTitle(), "Quorvel Image 3.0 Pro - From TWAIN Device");
    ASSERT_NE(w.Image()->Dib, nullptr);
    EXPECT_EQ(Panel(spImageInfo), "40 x 30 x 8 BPP");
    EXPECT_TRUE(w.Action("acnFileSave")->isEnabled());
    // A grey scan can become 16-bit grey for the processing commands.
    EXPECT_TRUE(w.Action("acnImageConvertGrey16")->isEnabled());
    EXPECT_TRUE(w.Modified()); // held in no file yet
}

TEST_F(MainWindowTest, SettingsAreKeptAcrossARestart) {
    TfrmMain& first = NewWindow();
    // First start: maximised, display mode hidden.
    EXPECT_TRUE(first.isMaximized());
    EXPECT_FALSE(first.frmDisplayMode->isVisible());
    // The window leaves its maximised state first, so that the position and size set next are
    // those of a normal window.
    first.setWindowState(Qt::WindowNoState);
    first.move(40, 30);
    first.resize(700, 500);
    first.frmDisplayMode->show();
    first.frmDisplayMode->move(123, 45);
    MakeImageFile(TKindFile::RGB24, Files.File("r.png"), 3, 3);
    first.OpenImage(Files.File("r.png"));
    QApplication::processEvents();
    // Read back instead of assuming 40, 30, since the platform may place the window somewhere
    // else; the restart must reproduce the actual position.
    const QPoint mainPos = first.pos();

    TfrmMain& second = NewWindow(); // closes the first, which saves
    EXPECT_FALSE(second.isMaximized());
    EXPECT_EQ(second.size(), QSize(700, 500));
    EXPECT_EQ(second.pos(), mainPos);
    EXPECT_TRUE(second.frmDisplayMode->isVisible());
    EXPECT_EQ(second.frmDisplayMode->pos(), QPoint(123, 45));
    EXPECT_EQ(second.RecentFiles(), std::vector<std::string>{Files.File("r.png")});

    // Reads the stored keys directly, so a key that was renamed in both saving and loading would
    // still be noticed, though a restart alone would not show it.
    QSettings stored(QSettings::NativeFormat, QSettings::UserScope, "Tallowmere Labs",
                     "Quorvel Image 3.0 Pro");
    EXPECT_EQ(stored.value("State").toInt(), 2);
    EXPECT_EQ(stored.value("Width").toInt(), 700);
    EXPECT_EQ(stored.value("PhotometryResultsLeft").toInt(), 350);
    EXPECT_EQ(stored.value("RecentFiles/File1").toString().toStdString(), Files.File("r.png"));
    // A second restart covers the opposite case, a window closed while maximised. The result is
    // read through Window, which refers to the newest one.
    second.showMaximized();
    QApplication::processEvents();
    NewWindow();
    EXPECT_TRUE(Window->isMaximized());
}

TEST_F(MainWindowTest, EachDisplayModeChangesTheRenderedPicture) {
    TfrmMain& w = NewWindow();
    // One darkest and one brightest pixel: random samples hardly ever find both.
    TFImage grey(Messages);
    // At 1000 x 1000 the two extreme pixels are two in a million. Min and Max must find both and
    // span 0 to 65535, while a random sample will nearly always see just the ramp, which starts
    // near 20000 and ends at 20000 + 1997 * 5 = 29985 once the corners are overwritten.
    ASSERT_EQ(grey.AllocateGrey(1000, 1000, 0, 0, 16), 0);
    for (int y = 0; y < 1000; ++y)
        for (int x = 0; x < 1000; ++x)
            grey.SetGrey16(x, y, 20000 + (x + y) * 5);
    grey.SetGrey16(0, 0, 0);
    grey.SetGrey16(999, 999, 65535);
    ASSERT_EQ(grey.SaveFITS(Files.File("grey.fits")), 0);
    w.OpenImage(Files.File("grey.fits"));
    w.Action("acnViewDisplayMode")->trigger();
    ASSERT_TRUE(w.frmDisplayMode->isVisible());
    EXPECT_EQ(w.frmDisplayMode->cmbMode->currentIndex(), TfrmDisplayMode::dmMinMax);

    const QByteArray minMax = ScreenBytes(*w.Image());
    // The painted widget is captured besides the bitmap bytes, so the test also notices a mode
    // that re-renders the image but never repaints the window.
    const QImage paintedMinMax = w.PaintBox1->grab().toImage();
    ChooseMode(w.frmDisplayMode, TfrmDisplayMode::dmRandomSampling);
    const QByteArray sampled = ScreenBytes(*w.Image());
    EXPECT_NE(sampled, minMax);
    // Both limits are filled in before the mode is activated, since activation applies them. The
    // range 30000 to 31000 lies above the whole ramp, so the ramp falls below the minimum and the
    // picture differs from both earlier ones.
    w.frmDisplayMode->edtMin->SetValue(30000);
    w.frmDisplayMode->edtMax->SetValue(31000);
    ChooseMode(w.frmDisplayMode, TfrmDisplayMode::dmUserDefined);
    EXPECT_FLOAT_EQ(w.Image()->DisplayMin, 30000);
    const QByteArray user = ScreenBytes(*w.Image());
    EXPECT_NE(user, minMax);
    EXPECT_NE(user, sampled);
    EXPECT_NE(w.PaintBox1->grab().toImage(), paintedMinMax);
    ChooseMode(w.frmDisplayMode, TfrmDisplayMode::dmMinMax);
    // Going back must give identical bytes, which shows that the modes change the rendering and
    // leave the underlying data alone.
    EXPECT_EQ(ScreenBytes(*w.Image()), minMax);

    // A new image puts the mode back to "Min and Max"; a colour one disables the controls.
    ChooseMode(w.frmDisplayMode, TfrmDisplayMode::dmUserDefined);
    // Reopening the same file rules out different data as the cause of the reset. User Defined was
    // chosen just before, as otherwise the index would already be at Min and Max and the check
    // would prove nothing.
    w.OpenImage(Files.File("grey.fits"));
    EXPECT_EQ(w.frmDisplayMode->cmbMode->currentIndex(), TfrmDisplayMode::dmMinMax);
    MakeImageFile(TKindFile::RGB24, Files.File("c.png"), 4, 4);
    w.OpenImage(Files.File("c.png"));
    EXPECT_FALSE(w.frmDisplayMode->cmbMode->isEnabled());
}
