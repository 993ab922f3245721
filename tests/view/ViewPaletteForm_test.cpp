// The palette window driven by its controls: the grid drawn from the image's colour table, a
// press that tells one entry, the colour dialog's answer written into the image, and (from the
// main window) the picture redrawn at once and the edit kept by a save.
#include "view/ViewPaletteForm.h"

#include "app/MainWindowFixture.h"
#include "app/PaintBox.h"
#include "core/fimage.h"
#include "view/PaletteGrid.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

QColor EntryColour(int i) {
    return QColor(i * 16, 255 - i * 16, 100);
}

QPoint Centre(int slot) {
    const TGridRect r = SwatchRect(slot);
    return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
}

// Runs the window modally; act drives it and then closes it with OK.
void RunPalette(TfrmViewPalette& form, TFImage& image, std::function<void()> changed,
                std::function<void()> act) {
    bool acted = false;
    WhenShown<TfrmViewPalette>([&](TfrmViewPalette* shown) {
        act();
        acted = true;
        shown->btnOK->click();
    });
    EXPECT_EQ(form.Execute(image, std::move(changed)), QDialog::Accepted);
    EXPECT_TRUE(acted);
}

TEST(ViewPaletteForm, SixteenEntriesShowSixteenSwatchesAndEditOneOfThem) {
    TSilentSink sink;
    TFImage image(sink);
    ASSERT_EQ(image.AllocatePalettised(false, 4, 4, 8, 0, 0, 0), 0);
    FreeImage_GetInfoHeader(image.Dib)->biClrUsed = 16;
    for (int i = 0; i < 16; ++i) {
        const QColor c = EntryColour(i);
        image.GetPalette()[i] = RGBQUAD{BYTE(c.blue()), BYTE(c.green()), BYTE(c.red()), 0};
    }
    TfrmViewPalette form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Palette"));
    EXPECT_EQ(form.property("helpContext").toInt(), 121);
    const QColor face = form.palette().color(QPalette::Button);
    QColor answer;
    form.ChooseColor = [&](QColor& colour) {
        if (!answer.isValid()) return false;
        colour = answer;
        return true;
    };
    int changes = 0;
    RunPalette(form, image, [&] { ++changes; }, [&] {
        const QImage& grid = form.Grid();
        ASSERT_EQ(grid.size(), QSize(291, 291));
        for (int slot = 0; slot < 256; ++slot) {
            const TGridRect r = SwatchRect(slot);
            const QColor expected = slot < 16 ? EntryColour(slot) : face;
            for (QPoint p : {QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1)})
                ASSERT_EQ(grid.pixelColor(p), expected) << slot;
        }
        EXPECT_EQ(grid.pixelColor(2, 2), face);   // between and round the swatches
        EXPECT_EQ(grid.pixelColor(19, 10), face);
        EXPECT_EQ(form.lblIndex->text(), QStringLiteral("Index: "));
        EXPECT_FALSE(form.btnEdit->isEnabled());

        // A press on entry 5 tells it and outlines it in red.
        QTest::mouseClick(form.Image1, Qt::LeftButton, {}, Centre(5));
        EXPECT_EQ(form.lblIndex->text(), QStringLiteral("Index: 5"));
        EXPECT_EQ(form.lblValue->text(), QStringLiteral("Value: R: 80 G: 175 B: 100"));
        EXPECT_TRUE(form.btnEdit->isEnabled());
        const TGridRect outline{92, 2, 109, 19};
        for (QPoint p : {QPoint(outline.Left, outline.Top), QPoint(outline.Right - 1, 10),
                         QPoint(100, outline.Bottom - 1)})
            EXPECT_EQ(form.Grid().pixelColor(p), QColor(Qt::red)) << p.x() << ", " << p.y();
        EXPECT_EQ(form.Grid().pixelColor(outline.Right, 10), face);

        // An empty slot chooses nothing: the outline goes and Edit Color... is off.
        QTest::mouseClick(form.Image1, Qt::LeftButton, {}, Centre(20));
        EXPECT_EQ(form.lblIndex->text(), QStringLiteral("Index: "));
        EXPECT_FALSE(form.btnEdit->isEnabled());
        EXPECT_EQ(form.Grid().pixelColor(92, 2), face);

        // Cancelled, then confirmed.
        QTest::mouseClick(form.Image1, Qt::LeftButton, {}, Centre(3));
        form.btnEdit->click();
        EXPECT_EQ(changes, 0);
        EXPECT_EQ(image.GetPalette()[3].rgbRed, EntryColour(3).red());
        answer = QColor(10, 20, 30);
        form.btnEdit->click();
        EXPECT_EQ(changes, 1);
        const RGBQUAD e = image.GetPalette()[3];
        EXPECT_EQ((TBGR{e.rgbBlue, e.rgbGreen, e.rgbRed}), (TBGR{30, 20, 10}));
        EXPECT_EQ(form.Grid().pixelColor(Centre(3)), answer);
        EXPECT_EQ(form.Grid().pixelColor(Centre(2)), EntryColour(2));
    });
    // Closing resets the details.
    EXPECT_EQ(form.lblIndex->text(), QStringLiteral("Index: "));
    EXPECT_EQ(form.lblValue->text(), QStringLiteral("Value: "));
    EXPECT_FALSE(form.btnEdit->isEnabled());
}

// Index (x + y) mod 4 over a palette whose entry 0 is black.
void MakePaletteFile(const std::string& name) {
    FIBITMAP* dib = FreeImage_Allocate(24, 16, 8);
    RGBQUAD* palette = FreeImage_GetPalette(dib);
    palette[0] = RGBQUAD{0, 0, 0, 0};
    palette[1] = RGBQUAD{255, 0, 0, 0};
    palette[2] = RGBQUAD{0, 255, 0, 0};
    palette[3] = RGBQUAD{40, 80, 120, 0};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) {
            BYTE index = BYTE((x + y) % 4);
            FreeImage_SetPixelIndex(dib, x, 15 - y, &index);
        }
    SaveBitmap(dib, FIF_BMP, name);
}

// Whether the main window's paint box shows any pure red now.
bool PaintBoxShowsRed(TfrmMain& w) {
    const QImage shown = w.PaintBox1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixelColor(x, y) == QColor(Qt::red)) return true;
    return false;
}

// The screen colour of every pixel whose index is (or is not) 0.
void ExpectIndexZeroShows(const TFImage& image, TBGR zero, TBGR one) {
    const TScreenBitmap& screen = image.ScreenBitmap;
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x) {
            const std::uint8_t* p = screen.Row(y) + 3 * x;
            const TBGR shown{p[0], p[1], p[2]};
            if (image.GetIndex(x, y) == 0) {
                ASSERT_EQ(shown, zero) << x << ", " << y;
            }
            if (image.GetIndex(x, y) == 1) {
                ASSERT_EQ(shown, one) << x << ", " << y;
            }
        }
}

TEST_F(MainWindowTest, EditPaletteRedrawsTheImageAtOnceAndASaveKeepsIt) {
    const std::string file = Files.File("palette.bmp");
    MakePaletteFile(file);
    TfrmMain& w = NewWindow();
    w.OpenImage(file);
    ASSERT_TRUE(w.Action("acnImageEditPal")->isEnabled());
    const TBGR black{0, 0, 0}, red{0, 0, 255}, blue{255, 0, 0};
    ExpectIndexZeroShows(*w.Image(), black, blue);
    EXPECT_FALSE(PaintBoxShowsRed(w));

    bool redrawn = false;
    WhenShown<TfrmViewPalette>([&](TfrmViewPalette* form) {
        form->ChooseColor = [](QColor& colour) {
            colour = Qt::red;
            return true;
        };
        QTest::mouseClick(form->Image1, Qt::LeftButton, {}, Centre(0));
        EXPECT_EQ(form->lblValue->text(), QStringLiteral("Value: R: 0 G: 0 B: 0"));
        form->btnEdit->click();
        // While the window is still open the main window shows index 0 red.
        ExpectIndexZeroShows(*w.Image(), red, blue);
        redrawn = PaintBoxShowsRed(w);
        form->btnOK->click();
    });
    w.Action("acnImageEditPal")->trigger();
    EXPECT_TRUE(redrawn);
    EXPECT_TRUE(w.Modified());
    EXPECT_FALSE(w.Action("acnEditUndo")->isEnabled()); // not kept for Undo

    for (const char* saved : {"saved.png", "saved.bmp"}) {
        const std::string name = Files.File(saved);
        ASSERT_TRUE(w.SaveImageAs(name)) << saved;
        w.SetModified(false);
        w.OpenImage(name);
        ASSERT_EQ(w.Image()->BPP, 8) << saved;
        const RGBQUAD e = w.Image()->GetPalette()[0];
        EXPECT_EQ((TBGR{e.rgbBlue, e.rgbGreen, e.rgbRed}), red) << saved;
        ExpectIndexZeroShows(*w.Image(), red, blue);
    }
}

} // namespace
