/*
 * Passes the processing commands' requests on to the main window and its widgets. It holds only a
 * reference to that window, which must outlive it, and every call reads the window's present
 * state.
 */
#include "MainAdjustHost.h"

#include "app/PaintBox.h"
#include "app/main.h"
#include "view/DisplayModeForm.h"
#include "view/kivbar.h"

namespace qv {

TFImage& TMainAdjustHost::CurrentImage() { return *FMain.Image(); }

TDataContainerUndo& TMainAdjustHost::UndoState() { return FMain.UndoState; }

IMessageSink& TMainAdjustHost::Messages() { return FMain.Messages(); }

// Paints at once, where update() would wait for the event loop.
void TMainAdjustHost::RepaintImage() { FMain.PaintBox1->repaint(); }

void TMainAdjustHost::SetProgressText(const std::string& text) {
    FMain.StatusBar1->SetPanelText(spProgress, QString::fromStdString(text));
    FMain.StatusBar1->repaint();
}

void TMainAdjustHost::ResetDisplayMode() {
    // The mode is chosen first so that the refresh already uses it.
    FMain.frmDisplayMode->SelectMinMax();
    FMain.frmDisplayMode->RefreshDisplayMode();
}

void TMainAdjustHost::ApplyZoom() { FMain.ApplyZoom(); }

void TMainAdjustHost::UndoChanged() { FMain.UndoChanged(); }

std::pair<int, int> TMainAdjustHost::ShownRows() { return FMain.PaintBox1->ShownRows(); }

// The selection and the magnifier belong to the old size; the picture is fitted anew.
void TMainAdjustHost::ImageResized() {
    // The zoom is applied after the fit has been worked out.
    FMain.FitToWindow();
    FMain.ResetOverlays();
    FMain.ApplyZoom();
    FMain.PaintBox1->update();
}

} // namespace qv
