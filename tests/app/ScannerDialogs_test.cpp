/*
 * Runs the scanner dialogs against SANE's test device, whose options set the picture, the size and
 * the speed of a scan. The dialog calls block until their window closes, so a test first registers
 * an action with WhenShown; a timer runs it from inside the dialog's event loop, where it inspects
 * the controls and presses a button. The test then checks the returned value, the scanned image,
 * and the settings remembered for each device.
 */
#include "app/SaneTestDevice.h"
#include "app/ScanOptionsForm.h"
#include "app/ScannerDialogs.h"
#include "view/WindowSettings.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

// Asking for a base class such as QDialog also finds windows of classes derived from it.
template <class T> T* VisibleTopLevel() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) return t;
    return nullptr;
}

// Calls action with the first visible window of type T, polling until one shows.
template <class T> void WhenShown(std::function<void(T*)> action) {
    // Call WhenShown before the blocking dialog call, as nothing after that call runs until the
    // window closes. The timer has no parent and deletes itself once it has found its window;
    // whatever the action captures by reference must live until then.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (T* window = VisibleTopLevel<T>()) {
            // Stopped before the action runs, since the action may process events and a further
            // tick would run it twice. Deletion is deferred because the timer is still emitting
            // its signal.
            timer->stop();
            timer->deleteLater();
            action(window);
        }
    });
    timer->start();
}

class ScannerDialogsTest : public ::testing::Test {
protected:
    // Declared before Scanner so that the configuration folder is in place when the scanner is
    // built; destruction runs the other way round.
    TSaneTestDevice Device;
    TSaneScanner Scanner;
};

} // namespace

TEST_F(ScannerDialogsTest, SelectSourceListsTheDevicesAndReturnsThePick) {
    QStringList shown;
    WhenShown<QDialog>([&](QDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Select Source");
        auto* list = dialog->findChild<QListWidget*>("lstSources");
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->count(); ++i)
            shown << list->item(i)->text();
        list->setCurrentRow(1);
        dialog->findChild<QPushButton*>("btnOK")->click();
    });
    // The result is the row picked, and it also indexes KnownSources(), which is why the name is
    // looked up at 1 below. Cancel gives -1.
    EXPECT_EQ(SelectScannerSource(nullptr, Scanner), 1);
    ASSERT_GE(shown.size(), 2);
    EXPECT_TRUE(shown[0].endsWith("(test:0)")) << shown[0].toStdString();
    EXPECT_TRUE(shown[1].endsWith("(test:1)")) << shown[1].toStdString();
    EXPECT_EQ(Scanner.KnownSources().at(1).Name, "test:1");

    WhenShown<QDialog>(
        [](QDialog* dialog) { dialog->findChild<QPushButton*>("btnCancel")->click(); });
    EXPECT_EQ(SelectScannerSource(nullptr, Scanner), -1);
}

// A slow device (50 ms per 100-byte buffer) keeps the progress dialog up long enough to see it.
TEST_F(ScannerDialogsTest, AcquireScansUnderAProgressDialog) {
    Scanner.SetOption("mode", "Gray");
    Scanner.SetOption("test-picture", "Solid white");
    Scanner.SetOption("read-limit", "yes");
    Scanner.SetOption("read-limit-size", "100");
    Scanner.SetOption("read-delay", "yes");
    Scanner.SetOption("read-delay-duration", "50000");
    // 2 x 2 mm make 20 x 20 grey pixels, 400 bytes or four buffers: about 200 ms, against a poll
    // every 10 ms.
    SetScanArea(Scanner, 0, 0, 2, 2);
    bool sawProgress = false;
    WhenShown<QProgressDialog>([&](QProgressDialog*) { sawProgress = true; });
    TScannedImage out;
    ASSERT_TRUE(AcquireFromScanner(nullptr, Scanner, "test:0", out));
    EXPECT_TRUE(sawProgress);
    EXPECT_EQ(out.Desc.Width, 20);
    EXPECT_EQ(out.Desc.Height, 20);
    EXPECT_EQ(out.Pixels[0], 255);
}

// Cancel in the dialog stops a scan that would take 16 s (80 buffers of 200 ms); the window's
// events ran meanwhile, or the button could not have been pressed.
TEST_F(ScannerDialogsTest, CancelInTheProgressDialogStopsTheScan) {
    Scanner.SetOption("mode", "Gray");
    Scanner.SetOption("read-limit", "yes");
    Scanner.SetOption("read-limit-size", "100");
    Scanner.SetOption("read-delay", "yes");
    Scanner.SetOption("read-delay-duration", "200000");
    SetScanArea(Scanner, 0, 0, 20, 4);
    WhenShown<QProgressDialog>([](QProgressDialog* progress) {
        // The delay lets the scan get under way, yet ends within the first 200 ms buffer. With the
        // dialog as context object, the click is dropped if the dialog is destroyed before it is
        // due. The button is found by type alone, as a progress dialog normally has just its
        // cancel button.
        QTimer::singleShot(100, progress,
                           [progress] { progress->findChild<QPushButton*>()->click(); });
    });
    QElapsedTimer clock;
    clock.start();
    TScannedImage out;
    EXPECT_FALSE(AcquireFromScanner(nullptr, Scanner, "test:0", out));
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_TRUE(out.Pixels.empty());
}

namespace {

class ScanOptionsTest : public ScannerDialogsTest {
protected:
    void SetUp() override {
        // Keeps the tests away from the user's real settings and starts each one with nothing
        // remembered. The path applies to QSettings objects created afterwards, so it is set
        // before any dialog opens.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString(SettingsFolder.Path().string()));
    }
    TTempDir SettingsFolder;
};

// Null if the control is missing or is of another kind, so the callers' null checks also verify
// that the option got a list rather than a number box.
QComboBox* Choice(TfrmScanOptions* d, const char* name) {
    return qobject_cast<QComboBox*>(d->Control(name));
}
QDoubleSpinBox* Number(TfrmScanOptions* d, const char* name) {
    return qobject_cast<QDoubleSpinBox*>(d->Control(name));
}
QStringList Items(QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

} // namespace

// The dialog is built from what the test device reports: its modes (a string list), its bit
// depths (a word list), its resolution and area (fixed-point ranges). The values chosen reach the
// device, as the scan's size and depth show, and its settings.
TEST_F(ScanOptionsTest, OptionsComeFromTheDeviceAndReachIt) {
    bool shown = false;
    WhenShown<TfrmScanOptions>([&](TfrmScanOptions* d) {
        shown = true;
        ASSERT_NE(Choice(d, "mode"), nullptr);
        EXPECT_EQ(Items(Choice(d, "mode")), (QStringList{"Gray", "Color"}));
        ASSERT_NE(Choice(d, "depth"), nullptr);
        EXPECT_EQ(Items(Choice(d, "depth")), (QStringList{"1", "8", "16"}));
        QDoubleSpinBox* resolution = Number(d, "resolution");
        ASSERT_NE(resolution, nullptr);
        EXPECT_EQ(resolution->minimum(), 1);
        EXPECT_EQ(resolution->maximum(), 1200);
        EXPECT_EQ(resolution->suffix(), " dpi");
        for (const char* corner : {"tl-x", "tl-y", "br-x", "br-y"}) {
            ASSERT_NE(Number(d, corner), nullptr) << corner;
            EXPECT_EQ(Number(d, corner)->suffix(), " mm");
        }
        Choice(d, "mode")->setCurrentText("Color");
        Choice(d, "depth")->setCurrentText("8");
        resolution->setValue(254);
        Number(d, "tl-x")->setValue(2);
        Number(d, "tl-y")->setValue(1);
        Number(d, "br-x")->setValue(12);
        Number(d, "br-y")->setValue(6);
        d->btnOK->click();
    });
    ASSERT_TRUE(AskScanOptions(nullptr, Scanner, "test:0"));
    // Without this, a call that succeeded without opening the dialog would skip every check in the
    // action unnoticed.
    ASSERT_TRUE(shown);
    TScannedImage out;
    std::atomic<bool> cancel{false};
    ASSERT_EQ(Scanner.Acquire("test:0", out, cancel, {}), 0);
    // At 10 pixels per mm, 12 - 2 = 10 mm across give 100 pixels and 6 - 1 = 5 mm down give 50.
    // Colour at 8 bits has three channels, hence 24.
    EXPECT_EQ(out.Desc.Width, 100);
    EXPECT_EQ(out.Desc.Height, 50);
    EXPECT_EQ(out.Desc.Depth, 24);

    const auto stored = WindowSettings(ScanOptionsSettings("test:0"));
    EXPECT_EQ(stored->value("mode").toString(), "Color");
    EXPECT_EQ(stored->value("depth").toString(), "8");
    EXPECT_EQ(stored->value("resolution").toString(), "254");
    EXPECT_EQ(stored->value("br-x").toString(), "12");
}

// The next scan from the same device starts from the values chosen last; another device from its
// own, and so does a remembered value the device does not take. Cancel scans nothing and leaves
// the scanner's options as they were.
TEST_F(ScanOptionsTest, ChosenValuesAreOfferedAgainPerDevice) {
    WhenShown<TfrmScanOptions>([](TfrmScanOptions* d) {
        Choice(d, "mode")->setCurrentText("Gray");
        Number(d, "resolution")->setValue(300);
        Number(d, "br-y")->setValue(7);
        d->btnOK->click();
    });
    ASSERT_TRUE(AskScanOptions(nullptr, Scanner, "test:0"));
    // Plants a value above the 1200 dpi the device allows, as if remembered earlier, to see it
    // ignored.
    WindowSettings(ScanOptionsSettings("test:1"))->setValue("resolution", "5000");

    struct TShown {
        QString Mode;
        double Resolution = 0, BottomY = 0;
    };
    auto showOf = [&](const char* device) {
        TShown seen;
        WhenShown<TfrmScanOptions>([&](TfrmScanOptions* d) {
            // Read before the 50 is entered below, so this is what the dialog offered. The 50 must
            // then vanish with Cancel: the stored resolution is still 300 afterwards.
            seen = {Choice(d, "mode")->currentText(), Number(d, "resolution")->value(),
                    Number(d, "br-y")->value()};
            Number(d, "resolution")->setValue(50);
            d->btnCancel->click();
        });
        EXPECT_FALSE(AskScanOptions(nullptr, Scanner, device));
        return seen;
    };
    const TShown again = showOf("test:0");
    EXPECT_EQ(again.Mode, "Gray");
    EXPECT_EQ(again.Resolution, 300);
    EXPECT_EQ(again.BottomY, 7);
    EXPECT_EQ(WindowSettings(ScanOptionsSettings("test:0"))->value("resolution").toString(), "300");

    const TShown other = showOf("test:1");
    // The expected value comes from the device's own option list, so the test does not depend on a
    // particular default.
    std::string deviceResolution;
    for (const TScanOption& o : Scanner.Options("test:1"))
        if (o.Name == "resolution") deviceResolution = o.Value;
    ASSERT_FALSE(deviceResolution.empty());
    EXPECT_EQ(other.Resolution, std::stod(deviceResolution));
}
