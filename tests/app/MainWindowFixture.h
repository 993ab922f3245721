#pragma once
// What the main window's tests share: a private settings folder, a shown window whose messages are
// recorded, image files of every kind made with FreeImage, and a way to act on a modal window
// once it shows.
#include "app/ClipboardBridge.h"
#include "app/main.h"
#include "support/TempDir.h"

#include <FreeImage.h>
#include <QApplication>
#include <QFileDialog>
#include <QPointer>
#include <QSettings>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace qv::test {

template <class T> T* VisibleTopLevel(const char* name = nullptr) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w);
            t && t->isVisible() && (!name || t->objectName() == name))
            return t;
    return nullptr;
}

// Calls action with the first visible top-level window of type T (and name), once one shows.
template <class T> void WhenShown(std::function<void(T*)> action, const char* name = nullptr) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action, name] {
        if (T* window = VisibleTopLevel<T>(name)) {
            timer->stop();
            timer->deleteLater();
            action(window);
        }
    });
    timer->start();
}

// Presses Open or Save in the next file dialog (of that name) as a user does, once the file is
// chosen: "look" runs once when the dialog shows, then "choose" picks the file and
// QFileDialog::accept is pressed. The dialog lists its folder in the background and may clear
// the name box when the listing arrives, so the choice is made again, every 10 ms, until the
// dialog holds it, and the press repeated until the dialog closes.
// QFileDialog::selectFile leaves the name box alone while it has the focus, which it takes when
// the dialog becomes active: the focus is taken away first so that the choice shows.
inline void ChooseInFileDialog(const std::function<void(QFileDialog*)>& choose,
                               QFileDialog* dialog) {
    if (QWidget* focused = dialog->focusWidget()) focused->clearFocus();
    choose(dialog);
}

inline void AcceptNextFileDialog(std::function<void(QFileDialog*)> choose,
                                 const char* name = nullptr,
                                 std::function<void(QFileDialog*)> look = {}) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    auto dialog = std::make_shared<QPointer<QFileDialog>>();
    auto found = std::make_shared<bool>(false);
    auto pressing = std::make_shared<bool>(false);
    QObject::connect(timer, &QTimer::timeout, [timer, choose, look, name, dialog, found, pressing] {
        if (*pressing) return;
        if (!*found) {
            QFileDialog* shown = VisibleTopLevel<QFileDialog>(name);
            if (!shown) return;
            *dialog = shown;
            *found = true;
            if (look) look(shown);
            ChooseInFileDialog(choose, shown);
            return;
        }
        // Once its dialog has gone, the timer must not take the next test's dialog for its own.
        if (!*dialog || !(*dialog)->isVisible()) {
            timer->stop();
            timer->deleteLater();
            return;
        }
        if ((*dialog)->selectedFiles().isEmpty()) {
            ChooseInFileDialog(choose, dialog->data());
            return;
        }
        *pressing = true;
        static_cast<QDialog*>(dialog->data())->accept(); // QFileDialog::accept, as its button
        *pressing = false;
    });
    timer->start();
}

// Writes a FreeImage bitmap in a format and releases it.
inline void SaveBitmap(FIBITMAP* dib, FREE_IMAGE_FORMAT format, const std::string& name,
                       int flags = 0) {
    ASSERT_NE(dib, nullptr);
    ASSERT_TRUE(FreeImage_Save(format, dib, name.c_str(), flags)) << name;
    FreeImage_Unload(dib);
}

// A file of each kind; pixel (x, y) holds a value that depends on both.
enum class TKindFile { Pal4, Pal8, Colour16, RGB24, RGBA32, RGB48, RGBF96, Grey16, Grey32 };
void MakeImageFile(TKindFile kind, const std::string& name, int width, int height);

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Closes the window, its changes discarded unasked.
    void CloseWindow();
    // A fresh window, shown, messages recorded; the previous one is closed first.
    TfrmMain& NewWindow();
    // A fresh window with a 24 x 16 image of the kind, saved as name in Files, opened.
    TfrmMain& OpenKind(TKindFile kind, const char* name);
    // Sets the window so that the room FitToWindow fits into is width x height.
    void SetFitRoom(int width, int height);
    // The actions enabled now.
    std::set<std::string> EnabledActions() const;
    QString Panel(int panel) const { return Window->PanelText(panel); }

    TTempDir Files;
    TTempDir SettingsFolder;
    TRecordingSink Messages;
    std::unique_ptr<TfrmMain> Window;
};

} // namespace qv::test
