// The main window's selection tools, Crop to Selection and the magnifying glass.
#include "main.h"

#include "app/PaintBox.h"
#include "app/SelectionOverlay.h"
#include "core/Conversions.h"
#include "measure/PhotometryForm.h"
#include "view/MagGlassForm.h"
#include "view/ViewOrientation.h"
#include "view/kivbar.h"

#include <QAction>

namespace qv {

void TfrmMain::CreateSelection() {
    frmMagGlass = new TfrmMagGlass(this);
    Selection1 = new TSelectionOverlay(PaintBox1);
    connect(PaintBox1, &TPaintBox::MouseDown, Selection1, &TSelectionOverlay::MouseDown);
    connect(PaintBox1, &TPaintBox::MouseMoved, Selection1, &TSelectionOverlay::MouseMoved);
    connect(PaintBox1, &TPaintBox::MouseUp, Selection1,
            [this](int x, int y) { Selection1->MouseUp(x, y); });
    connect(PaintBox1, &TPaintBox::PaintOverlay, Selection1, &TSelectionOverlay::Paint);
    connect(Selection1, &TSelectionOverlay::StatusText, this,
            [this](const QString& text) { StatusBar1->SetPanelText(spHint, text); });
    connect(Selection1, &TSelectionOverlay::MagnifyAt, this, &TfrmMain::MagnifyAt);
    connect(Selection1, &TSelectionOverlay::SelectionFinished, this,
            &TfrmMain::UpdateSelectionActions);
    connect(Action("acnEditCrop"), &QAction::triggered, this, &TfrmMain::acnEditCropExecute);
    connect(Action("acnViewMagGlass"), &QAction::triggered, this,
            &TfrmMain::acnViewMagGlassExecute);
}

int TfrmMain::SelectionTool() const {
    return Selection1->State().SelectionTool;
}

bool TfrmMain::HasSelection() const {
    return Selection1->State().HasSelection;
}

void TfrmMain::SelectionToolExecute(int tool) {
    // Another tool ends photometry mode.
    if (frmPhotometry && frmPhotometry->isVisible()) frmPhotometry->close();
    Selection1->ClearSelection();
    PaintBox1->update();
    Selection1->SetTool(tool);
    UpdateSelectionActions();
}

void TfrmMain::ResetOverlays() {
    Selection1->ClearSelection();
    PaintBox1->update();
    frmMagGlass->ResetMagnifier();
    // The apertures belonged to the image that was there.
    if (frmPhotometry) ClearApertures();
    // Crop and the plots must not stay offered for a selection that is gone.
    UpdateSelectionActions();
}

void TfrmMain::acnEditCropExecute() {
    ClearUndo(UndoState);
    UndoChanged();
    // The selection holds view rows; the crop takes image rows.
    const TSelection s =
        SelectionInImage(Selection1->State(), FImage->Height, PaintBox1->RowsFlipped());
    CropImage(*FImage, s.Start.X, s.Start.Y, s.End.X, s.End.Y);
    ImageChanged();
    ResetOverlays();
    ApplyZoom();
    PaintBox1->update();
}

void TfrmMain::acnViewMagGlassExecute() {
    ShowToolWindow(frmMagGlass);
}

void TfrmMain::MagnifyAt(int x, int y) {
    if (frmMagGlass->isVisible()) frmMagGlass->ShowMagnified(x, y);
}

} // namespace qv
