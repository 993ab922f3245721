// The main window's commands that change the current image's pixels or kind: Undo, the
// processing dialogs, the data-type conversions and the flips.
#include "main.h"

#include "app/MainAdjustHost.h"
#include "app/PaintBox.h"
#include "app/ProcessCommands.h"
#include "core/Conversions.h"
#include "view/DisplayModeForm.h"

#include <QAction>
#include <QDialog>

namespace qv {

// The host has to exist before the context refers to it, and frmDisplayMode must already have been
// created, as it is dereferenced here. Each dialog is built once and reused, so whatever it holds
// lasts from one use to the next.
void TfrmMain::CreateProcessCommands() {
    FAdjustHost = std::make_unique<TMainAdjustHost>(*this);
    const TProcessDialogContext context{*FAdjustHost, this, *frmDisplayMode};
    for (const TProcessCommand& command : ProcessCommands()) {
        QDialog* dialog = command.MakeDialog(context);
        FProcessDialogs.emplace_back(command.Action, dialog);
        connect(Action(command.Action), &QAction::triggered, dialog, &QDialog::exec);
        // Only an accepted dialog leaves a recipe line; a cancelled one records nothing. The line
        // is built after acceptance, from the dialog's state at that moment, and a command with no
        // RecipeLine is applied without a record.
        connect(dialog, &QDialog::accepted, this,
                [this, dialog, line = command.RecipeLine, action = command.Action] {
                    if (line) RecordCommand(line(dialog, action));
                });
    }
    connect(Action("acnEditUndo"), &QAction::triggered, this, &TfrmMain::acnEditUndoExecute);
    connect(Action("acnImageConvert32bit"), &QAction::triggered, this,
            [this] { ConvertExecute(&ConvertToGrey32); });
    connect(Action("acnImageConvertRGB"), &QAction::triggered, this,
            [this] { ConvertExecute(&ConvertToRGB24); });
    connect(Action("acnImageConvertRGB48"), &QAction::triggered, this,
            [this] { ConvertExecute(&ConvertToRGB48); });
    connect(Action("acnImageConvertGrey16"), &QAction::triggered, this,
            [this] { ConvertExecute(&ConvertToGrey16); });
    connect(Action("acnImageFlipHorz"), &QAction::triggered, this,
            [this] { FlipExecute(&FlipHorizontal); });
    connect(Action("acnImageFlipVert"), &QAction::triggered, this,
            [this] { FlipExecute(&FlipVertical); });
}

// Compares names one by one and gives null for an action that is not in the command table, so
// callers must check.
QDialog* TfrmMain::ProcessDialog(std::string_view action) const {
    for (const auto& [name, dialog] : FProcessDialogs)
        if (name == action) return dialog;
    return nullptr;
}

// A recorded undo state means a command is writing into the image (the processing dialogs, the
// size changes, the flips), so from here on it differs from its file.
void TfrmMain::UndoChanged() {
    Action("acnEditUndo")->setEnabled(UndoState.Enabled);
    if (UndoState.Enabled) ImageChanged();
}

void TfrmMain::ImageChanged() {
    FModified = true;
    ClearPixelInfo();
}

void TfrmMain::acnEditUndoExecute() {
    // A failed restore stops here, before the recipe line is dropped, so pixels and record stay in
    // step.
    if (RestoreUndo(*FImage, UndoState) != 0) return;
    // Takes a line back only while FUndoTakesRecord is set. After a flip it is clear, and the
    // lines of earlier commands stay.
    ForgetUndoneCommand();
    ImageChanged();
    frmDisplayMode->SelectMinMax();
    frmDisplayMode->RefreshDisplayMode();
    ApplyZoom();
    PaintBox1->update();
    UndoChanged();
}

void TfrmMain::ConvertExecute(std::unique_ptr<TFImage> (*convert)(const TFImage&)) {
    // The conversion builds a separate image, so running out of memory leaves the current one in
    // place.
    std::unique_ptr<TFImage> converted = convert(*FImage);
    if (!converted) {
        ShowError(*FMessages, NotEnoughMemoryText);
        return;
    }
    ReplaceImage(std::move(converted));
    ImageChanged();
    UpdateActions();
    ApplyZoom();
    PaintBox1->update();
    frmDisplayMode->SelectMinMax();
    frmDisplayMode->RefreshDisplayMode();
}

void TfrmMain::FlipExecute(int (*flip)(TFImage&, TDataContainerUndo&)) {
    if (flip(*FImage, UndoState) != 0) ShowError(*FMessages, NotEnoughMemoryText);
    // A flip writes no recipe line. Were the flag left set by an earlier command, undoing the flip
    // would remove that command's line although its effect is still in the image.
    FUndoTakesRecord = false;
    UndoChanged();
    ApplyZoom();
    PaintBox1->update();
}

} // namespace qv
