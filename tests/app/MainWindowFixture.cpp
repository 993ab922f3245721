/*
 * Builds the image files and the window that the main window's tests work on. SetUp points the
 * settings at a temporary folder, NewWindow then creates and shows a window, and OpenKind adds a
 * file of the wanted kind and opens it. One window exists at a time: a new one first closes the
 * old, and TearDown closes the last. SetFitRoom and EnabledActions work on the current window, so
 * one of the two creating methods has to run before them.
 */
#include "MainWindowFixture.h"

#include <QAction>
#include <QTest>
#include <cstring>

namespace qv::test {

void MakeImageFile(TKindFile kind, const std::string& name, int width, int height) {
    // At 24 x 16 this reaches 23 * 7 + 15 * 13 = 356, so a cast to BYTE wraps, here to 100.
    auto value = [](int x, int y) { return static_cast<unsigned>(x * 7 + y * 13); };
    FIBITMAP* dib = nullptr;
    switch (kind) {
    case TKindFile::Pal4:
    case TKindFile::Pal8: {
        const int bpp = kind == TKindFile::Pal4 ? 4 : 8;
        dib = FreeImage_Allocate(width, height, bpp);
        RGBQUAD* pal = FreeImage_GetPalette(dib);
        for (int i = 0; i < (1 << bpp); ++i)
            pal[i] = RGBQUAD{BYTE(i), BYTE(255 - i), BYTE(i * 3), 0};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                BYTE index = BYTE(value(x, y) % (1u << bpp));
                // FreeImage counts rows from the bottom, so height - 1 - y makes y run from the
                // top, here and in the other kinds.
                FreeImage_SetPixelIndex(dib, x, height - 1 - y, &index);
            }
        // SaveBitmap also releases the bitmap, so nothing is left to free after the return.
        return SaveBitmap(dib, FIF_BMP, name);
    }
    case TKindFile::Colour16:
        dib = FreeImage_Allocate(width, height, 16, FI16_565_RED_MASK, FI16_565_GREEN_MASK,
                                 FI16_565_BLUE_MASK);
        return SaveBitmap(dib, FIF_BMP, name);
    case TKindFile::RGB24:
    case TKindFile::RGBA32: {
        const int bpp = kind == TKindFile::RGB24 ? 24 : 32;
        dib = FreeImage_Allocate(width, height, bpp);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // The fourth value is alpha, which only the 32-bit bitmap stores; 200 makes it
                // partly transparent.
                RGBQUAD c{BYTE(value(x, y)), BYTE(x), BYTE(y), 200};
                FreeImage_SetPixelColor(dib, x, height - 1 - y, &c);
            }
        return SaveBitmap(dib, FIF_PNG, name);
    }
    case TKindFile::RGB48: {
        dib = FreeImage_AllocateT(FIT_RGB16, width, height);
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<FIRGB16*>(FreeImage_GetScanLine(dib, height - 1 - y));
            for (int x = 0; x < width; ++x)
                row[x] = FIRGB16{WORD(value(x, y) * 50), WORD(x), WORD(y)};
        }
        return SaveBitmap(dib, FIF_TIFF, name);
    }
    case TKindFile::RGBF96: {
        dib = FreeImage_AllocateT(FIT_RGBF, width, height);
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(dib, height - 1 - y));
            // Values go beyond 1.0, red up to 6 at 24 pixels across, so the file really needs
            // floating point.
            for (int x = 0; x < width; ++x)
                row[x] = FIRGBF{0.25f * float(x + 1), 1.0f, float(y + 1)};
        }
        return SaveBitmap(dib, FIF_HDR, name);
    }
    case TKindFile::Grey16:
    case TKindFile::Grey32: {
        // The sink is declared before the image constructed with it, so it is destroyed after it.
        TSilentSink sink;
        TFImage image(sink);
        ASSERT_EQ(image.AllocateGrey(width, height, 0, 0, kind == TKindFile::Grey16 ? 16 : 32), 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Dividing by 4 leaves fractions, such as 7 / 4 = 1.75, which whole-number samples
                // could not hold.
                if (kind == TKindFile::Grey16)
                    image.SetGrey16(x, y, value(x, y) * 10);
                else
                    image.SetGrey32(x, y, float(value(x, y)) / 4);
            }
        ASSERT_EQ(image.SaveFITS(name), 0);
        return;
    }
    }
}

void MainWindowTest::SetUp() {
    // This has to precede the window: QSettings objects that already exist are not affected by
    // setPath.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(SettingsFolder.Path().string()));
    ClearClipboardContents();
}

void MainWindowTest::CloseWindow() {
    // Changes made by a test are dropped without the question a user would get.
    if (Window) {
        Window->SetModified(false);
        Window->close();
    }
    Window.reset();
}

void MainWindowTest::TearDown() {
    CloseWindow();
}

TfrmMain& MainWindowTest::NewWindow() {
    CloseWindow();
    Window = std::make_unique<TfrmMain>(&Messages);
    Window->show();
    // An ASSERT returns without a value, which a function returning a reference cannot do, so this
    // is an EXPECT.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    return *Window;
}

TfrmMain& MainWindowTest::OpenKind(TKindFile kind, const char* name) {
    TfrmMain& w = NewWindow();
    const std::string file = Files.File(name);
    MakeImageFile(kind, file, 24, 16);
    w.OpenImage(file);
    return w;
}

void MainWindowTest::SetFitRoom(int width, int height) {
    // A maximised or full-screen window would not keep the size it is given below.
    Window->setWindowState(Qt::WindowNoState);
    // Each round grows or shrinks the window by what the room lacks: a room 400 wide that should
    // be 500 makes it 100 wider. The layout may answer a resize with a different change, so up to
    // three rounds are made, with events processed in between.
    for (int i = 0; i < 3; ++i) {
        const QSize room = Window->FitRoom();
        if (room == QSize(width, height)) return;
        Window->resize(Window->size() + QSize(width, height) - room);
        QApplication::processEvents();
    }
    ASSERT_EQ(Window->FitRoom(), QSize(width, height));
}

std::set<std::string> MainWindowTest::EnabledActions() const {
    std::set<std::string> names;
    // The "acn" prefix keeps out actions that are not commands, such as those Qt's own widgets
    // create.
    for (QAction* a : Window->findChildren<QAction*>())
        if (a->objectName().startsWith("acn") && a->isEnabled())
            names.insert(a->objectName().toStdString());
    return names;
}

} // namespace qv::test
