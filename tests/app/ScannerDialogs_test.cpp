#include "app/SaneTestDevice.h"
#include "app/ScannerDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

template <class T> T* VisibleTopLevel() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) return t;
    return nullptr;
}

// Calls action with the first visible window of type T, polling until one shows.
template <class T> void WhenShown(std::function<void(T*)> action) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (T* window = VisibleTopLevel<T>()) {
            timer->stop();
            timer->deleteLater();
            action(window);
        }
    });
    timer->start();
}

class ScannerDialogsTest : public ::testing::Test {
protected:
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
