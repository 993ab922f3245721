// The main window's RGB and LRGB Combine: each dialog is made for one use and builds its image
// beside the current one; only a finished image replaces it.
#include "main.h"

#include "combine/LRGBCombineForm.h"
#include "combine/RGBCombineForm.h"

#include <QAction>

namespace qv {

namespace {

template <class TForm> std::unique_ptr<TFImage> RunCombineDialog(IMessageSink& messages,
                                                                  QWidget* parent) {
    TForm dialog(messages, parent);
    if (dialog.exec() != QDialog::Accepted) return nullptr;
    return dialog.TakeResult();
}

} // namespace

void TfrmMain::CreateCombineCommands() {
    connect(Action("acnProcessRGBCombine"), &QAction::triggered, this, [this] {
        InstallCombinedImage(RunCombineDialog<TfrmRGBCombine>(*FMessages, this));
    });
    connect(Action("acnProcessLRGBCombine"), &QAction::triggered, this, [this] {
        InstallCombinedImage(RunCombineDialog<TfrmLRGBCombine>(*FMessages, this));
    });
}

// The undo state, the selection and the apertures go with the old image (ReplaceImage); the
// caption and the image's name are the command's ("RGB Combine", "LRGB Combine").
void TfrmMain::InstallCombinedImage(std::unique_ptr<TFImage> image) {
    if (!image || !AskToSaveChanges()) return;
    const std::string name = image->FileName;
    ReplaceImage(std::move(image));
    ShowNewImage(name);
    UpdateActions();
    FModified = true; // held in no file yet
}

} // namespace qv
