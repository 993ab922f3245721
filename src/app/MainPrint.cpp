// The main window's Print and Edit Palette commands. Both windows are created with the main window
// and reused, so the print dialog keeps its scale and centring between uses.
#include "main.h"

#include "app/PaintBox.h"
#include "peripherals/PrintForm.h"
#include "view/ViewPaletteForm.h"

#include <QAction>

namespace qv {

void TfrmMain::CreatePrintCommands() {
    frmPrint = new TfrmPrint(this);
    frmViewPalette = new TfrmViewPalette(this);
    connect(Action("acnFilePrint"), &QAction::triggered, this, [this] {
        frmPrint->Execute(FImage->ScreenBitmap, QString::fromStdString(FCurrentName));
    });
    connect(Action("acnImageEditPal"), &QAction::triggered, this,
            &TfrmMain::acnImageEditPalExecute);
}

void TfrmMain::acnImageEditPalExecute() {
    frmViewPalette->Execute(*FImage, [this] {
        // The palette is the image's own and is not kept for Undo; only a save keeps it.
        FImage->UpdateBitmap();
        ApplyZoom();
        PaintBox1->update();
        ImageChanged();
        // A palette may have become grey, or stopped being grey: the conversions follow.
        UpdateActions();
    });
}

} // namespace qv
