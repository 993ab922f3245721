// The main window's commands that change pixels or kinds: the processing dialogs, Gamma from the
// Process menu through its real dialog, Undo, the flips and the data-type conversions.
#include "MainWindowFixture.h"
#include "adjust/GammaForm.h"
#include "app/MainAdjustHost.h"
#include "app/ProcessCommands.h"
#include "view/DisplayModeForm.h"

#include <QAction>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <set>
#include <utility>

using namespace qv;
using namespace qv::test;

namespace {

class MainProcessTest : public MainWindowTest {
protected:
    bool UndoOffered() const { return Window->Action("acnEditUndo")->isEnabled(); }
};

TEST_F(MainProcessTest, GammaFromTheMenuAppliesThenUndoRestoresExactly) {
    TfrmMain& w = OpenKind(TKindFile::RGB48, "colour.tif");
    const TRGB16 before = w.Image()->GetPixel48(5, 7);
    EXPECT_FALSE(UndoOffered());
    WhenShown<TfrmGamma>([](TfrmGamma* gamma) {
        gamma->trkGamma->setValue(25);
        gamma->btnOK->click();
    });
    w.Action("acnProcessGamma")->trigger(); // modal until the worker's result is written back
    EXPECT_EQ(w.ProcessDialog("acnProcessGamma")->result(), QDialog::Accepted);
    const TRGB16 after = w.Image()->GetPixel48(5, 7);
    EXPECT_NE(after, before);
    EXPECT_TRUE(UndoOffered());
    EXPECT_EQ(Panel(spProgress), "");
    w.Action("acnEditUndo")->trigger();
    EXPECT_EQ(w.Image()->GetPixel48(5, 7), before);
    EXPECT_FALSE(UndoOffered());
}

TEST_F(MainProcessTest, CancelledGammaLeavesTheImageAndOffersNoUndo) {
    TfrmMain& w = OpenKind(TKindFile::Grey16, "grey.tif");
    const std::uint16_t before = w.Image()->GetGrey16(3, 3);
    WhenShown<TfrmGamma>([](TfrmGamma* gamma) {
        gamma->trkGamma->setValue(40);
        gamma->btnCancel->click();
    });
    w.Action("acnProcessGamma")->trigger();
    EXPECT_EQ(w.Image()->GetGrey16(3, 3), before);
    EXPECT_FALSE(UndoOffered());
}

// Each line of the processing table: its action shows that command's own dialog, modally (the
// trigger returns only once it closes), and the same window every time. Commands for grey images
// only are tried on a grey image.
TEST_F(MainProcessTest, EachProcessingActionShowsItsOwnDialogModallyAndReusesIt) {
    std::set<std::string_view> tried;
    for (const auto& [kind, name] :
         {std::pair{TKindFile::RGB24, "colour.png"}, std::pair{TKindFile::Grey16, "grey.fits"}}) {
        TfrmMain& w = OpenKind(kind, name);
        for (const TProcessCommand& command : ProcessCommands()) {
            SCOPED_TRACE(std::string(command.Action));
            QDialog* dialog = w.ProcessDialog(command.Action);
            ASSERT_NE(dialog, nullptr);
            QAction* action = w.Action(command.Action);
            ASSERT_NE(action, nullptr);
            if (!action->isEnabled() || !tried.insert(command.Action).second) continue;
            for (int showing = 0; showing < 2; ++showing) {
                QDialog* shown = nullptr;
                WhenShown<QDialog>([&](QDialog* d) {
                    shown = d;
                    EXPECT_TRUE(d->isModal());
                    d->reject();
                });
                action->trigger();
                EXPECT_EQ(shown, dialog);
            }
        }
        EXPECT_EQ(w.ProcessDialog("acnImageFlipHorz"), nullptr);
    }
    EXPECT_EQ(tried.size(), ProcessCommands().size());
}

TEST_F(MainProcessTest, FlipsRecordUndoAndTwoFlipsRestore) {
    TfrmMain& w = OpenKind(TKindFile::RGB24, "colour.png");
    const TBGR corner = w.Image()->GetPixel24(0, 0);
    const TBGR bottom = w.Image()->GetPixel24(0, 15);
    w.Action("acnImageFlipVert")->trigger();
    EXPECT_EQ(w.Image()->GetPixel24(0, 0), bottom);
    EXPECT_TRUE(UndoOffered());
    w.Action("acnImageFlipVert")->trigger();
    EXPECT_EQ(w.Image()->GetPixel24(0, 0), corner);
    w.Action("acnImageFlipHorz")->trigger();
    w.Action("acnEditUndo")->trigger();
    EXPECT_EQ(w.Image()->GetPixel24(0, 0), corner);
}

TEST_F(MainProcessTest, ConversionsReplaceTheImageAndDropUndo) {
    TfrmMain& w = OpenKind(TKindFile::RGB24, "colour.png");
    w.Action("acnImageFlipHorz")->trigger();
    ASSERT_TRUE(UndoOffered());
    const TBGR p = w.Image()->GetPixel24(2, 2);
    w.Action("acnImageConvert32bit")->trigger();
    EXPECT_EQ(w.Image()->Kind(), TImageKind::Grey32);
    EXPECT_FLOAT_EQ(w.Image()->GetGrey32(2, 2), (p.Red + p.Green + p.Blue) / 3.0f);
    EXPECT_FALSE(UndoOffered());
    EXPECT_FALSE(w.UndoState.Holding());
    // Grey now: the grey commands are offered, the colour ones not.
    EXPECT_TRUE(w.Action("acnImageConvertRGB48")->isEnabled());
    EXPECT_FALSE(w.Action("acnImageConvert32bit")->isEnabled());
    EXPECT_EQ(Panel(spImageInfo), "24 x 16 x 32 BPP");
    w.Action("acnImageConvertRGB48")->trigger();
    EXPECT_EQ(w.Image()->Kind(), TImageKind::RGB48);
}

// A preview draws the rows on screen first: the window reports the rows it shows, following the
// scroll bar and the zoom.
TEST_F(MainProcessTest, TheWindowReportsTheImageRowsItShows) {
    TfrmMain& w = NewWindow();
    const std::string tall = Files.File("tall.tif");
    MakeImageFile(TKindFile::Grey16, tall, 40, 3000);
    w.OpenImage(tall);
    w.SetCustomZoom(100);
    QApplication::processEvents();
    TMainAdjustHost host(w);
    const int client = w.ScrollBox1->viewport()->height();
    EXPECT_EQ(host.ShownRows(), std::make_pair(0, client + 1));
    w.ScrollBox1->verticalScrollBar()->setValue(1000);
    EXPECT_EQ(host.ShownRows(), std::make_pair(999, 1000 + client + 1));
    w.SetCustomZoom(200);
    QApplication::processEvents();
    const auto [first, last] = host.ShownRows();
    const int top = w.ScrollBox1->verticalScrollBar()->value() / 2;
    EXPECT_LE(first, top);
    EXPECT_GE(last, top + client / 2);
    EXPECT_LE(last - first, client / 2 + 3);
}

// An 8-bit grey PNG (FreeImage loads it with a grey palette) becomes Grey16, which every
// processing command takes; a colour palette is not offered the conversion.
TEST_F(MainProcessTest, EightBitGreyConvertsToSixteenBitAndOpensTheProcessingCommands) {
    TfrmMain& w = OpenKind(TKindFile::Pal8, "colours.bmp");
    EXPECT_FALSE(w.Action("acnImageConvertGrey16")->isEnabled());

    const std::string name = Files.File("grey8.png");
    FIBITMAP* dib = FreeImage_Allocate(4, 2, 8);
    RGBQUAD* palette = FreeImage_GetPalette(dib);
    for (int i = 0; i < 256; ++i)
        palette[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    FreeImage_GetScanLine(dib, 1)[0] = 200; // the top left pixel
    SaveBitmap(dib, FIF_PNG, name);
    w.OpenImage(name);
    ASSERT_EQ(w.Image()->Kind(), TImageKind::Palettised);
    EXPECT_FALSE(w.Action("acnProcessLevels")->isEnabled());
    ASSERT_TRUE(w.Action("acnImageConvertGrey16")->isEnabled());
    w.Action("acnImageConvertGrey16")->trigger();
    EXPECT_EQ(w.Image()->Kind(), TImageKind::Grey16);
    EXPECT_EQ(w.Image()->GetGrey16(0, 0), 200 * 257);
    EXPECT_EQ(Panel(spImageInfo), "4 x 2 x 16 BPP");
    for (const char* n : {"acnProcessLevels", "acnProcessGamma", "acnImageFlipVert",
                          "acnImageConvertRGB48", "acnImageStatistics"})
        EXPECT_TRUE(w.Action(n)->isEnabled()) << n;
    EXPECT_FALSE(w.Action("acnImageConvertGrey16")->isEnabled());
    EXPECT_FALSE(UndoOffered());
}

} // namespace
