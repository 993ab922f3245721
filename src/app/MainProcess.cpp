// The main window's commands that change the current image's pixels or kind: Undo, the
// processing dialogs, the data-type conversions and the flips.
#include "main.h"

#include "adjust/BriConForm.h"
#include "adjust/GammaForm.h"
#include "adjust/LevelsForm.h"
#include "app/MainAdjustHost.h"
#include "app/PaintBox.h"
#include "core/Conversions.h"
#include "view/DisplayModeForm.h"

#include <QAction>

namespace qv {

void TfrmMain::CreateProcessCommands() {
    FAdjustHost = std::make_unique<TMainAdjustHost>(*this);
    frmBriCon = new TfrmBriCon(*FAdjustHost, this, [this] { frmDisplayMode->ApplyDisplayMode(); });
    connect(Action("acnProcessBriCon"), &QAction::triggered, frmBriCon, &QDialog::exec);
    frmGamma = new TfrmGamma(*FAdjustHost, this);
    connect(Action("acnEditUndo"), &QAction::triggered, this, &TfrmMain::acnEditUndoExecute);
    connect(Action("acnProcessGamma"), &QAction::triggered, frmGamma, &QDialog::exec);
    frmLevels = new TfrmLevels(*FAdjustHost, this);
    connect(Action("acnProcessLevels"), &QAction::triggered, frmLevels, &QDialog::exec);
    connect(Action("acnImageConvert32bit"), &QAction::triggered, this,
            [this] { ConvertExecute(&ConvertToGrey32); });
    connect(Action("acnImageConvertRGB"), &QAction::triggered, this,
            [this] { ConvertExecute(&ConvertToRGB24); });
    connect(Action("acnImageConvertRGB48"), &QAction::triggered, this,
            [this] { ConvertExecute(&ConvertToRGB48); });
    connect(Action("acnImageFlipHorz"), &QAction::triggered, this,
            [this] { FlipExecute(&FlipHorizontal); });
    connect(Action("acnImageFlipVert"), &QAction::triggered, this,
            [this] { FlipExecute(&FlipVertical); });
}

void TfrmMain::UndoChanged() { Action("acnEditUndo")->setEnabled(UndoState.Enabled); }

void TfrmMain::acnEditUndoExecute() {
    if (RestoreUndo(*FImage, UndoState) != 0) return;
    frmDisplayMode->SelectMinMax();
    frmDisplayMode->RefreshDisplayMode();
    ApplyZoom();
    PaintBox1->update();
    UndoChanged();
}

void TfrmMain::ConvertExecute(std::unique_ptr<TFImage> (*convert)(const TFImage&)) {
    std::unique_ptr<TFImage> converted = convert(*FImage);
    if (!converted) {
        ShowError(*FMessages, NotEnoughMemoryText);
        return;
    }
    ReplaceImage(std::move(converted));
    UpdateActions();
    ApplyZoom();
    PaintBox1->update();
    frmDisplayMode->SelectMinMax();
    frmDisplayMode->RefreshDisplayMode();
}

void TfrmMain::FlipExecute(int (*flip)(TFImage&, TDataContainerUndo&)) {
    if (flip(*FImage, UndoState) != 0) ShowError(*FMessages, NotEnoughMemoryText);
    UndoChanged();
    ApplyZoom();
    PaintBox1->update();
}

} // namespace qv
