// Align and Stack: the dialog made for each run; its stacked result becomes the current image,
// an unsaved one named "Align and Stack".
#include "main.h"

#include "adjust/AdjustSession.h"
#include "stack/AlignStack.h"
#include "stack/StackForm.h"

#include <QAction>

namespace qv {

void TfrmMain::CreateStackCommands() {
    connect(Action("acnProcessAlignStack"), &QAction::triggered, this,
            &TfrmMain::acnProcessAlignStackExecute);
}

void TfrmMain::acnProcessAlignStackExecute() {
    // The stack replaces the current image: a changed one is offered for saving first.
    if (!AskToSaveChanges()) return;
    TfrmStack dialog(*FMessages, this);
    if (dialog.exec() != QDialog::Accepted || !dialog.Result().Plane) return;
    auto image = std::make_unique<TFImage>(*FMessages);
    if (StackToImage(dialog.Result(), *image) != 0) {
        ShowError(*FMessages, NotEnoughMemoryText);
        return;
    }
    const std::string name = "Align and Stack";
    image->FileName = name;
    ReplaceImage(std::move(image));
    ShowNewImage(name);
    UpdateActions();
    ImageChanged();
}

} // namespace qv
