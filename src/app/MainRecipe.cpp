// The main window's recorder: each processing command it applies is kept as its recipe line,
// in the image's HISTORY cards (written by its FITS save) and in the list File > Save Recipe
// writes, so a night's frames can be put through the same commands by quorvel-batch.
#include "main.h"

#include "core/FITSHistory.h"
#include "core/SafeFile.h"
#include "recipe/Recipe.h"

#include <QAction>
#include <QFileDialog>

namespace qv {

void TfrmMain::RecordCommand(const std::string& line) {
    if (line.empty()) return;
    AddHistoryEntry(*FImage, line);
    FRecorded.push_back(line);
    FUndoTakesRecord = true;
}

// Undo after a recorded command takes its line back; a FITS save in between has already
// written it.
void TfrmMain::ForgetUndoneCommand() {
    if (!FUndoTakesRecord) return;
    FUndoTakesRecord = false;
    if (FRecorded.empty()) return;
    RemoveHistoryEntry(*FImage, FRecorded.back());
    FRecorded.pop_back();
}

bool TfrmMain::SaveRecipeAs(const std::string& name) {
    if (FRecorded.empty()) {
        ShowInformation(*FMessages, "No command has been applied to this image yet.");
        return false;
    }
    const std::string text = RecipeText(FRecorded);
    TSafeFile file(name);
    if (!file.Open() || !file.Write(text.data(), text.size()) || !file.Commit()) {
        ShowError(*FMessages, file.FailureText());
        return false;
    }
    return true;
}

void TfrmMain::acnFileSaveRecipeExecute() {
    QFileDialog dialog(this, QStringLiteral("Save Recipe"));
    dialog.setObjectName(QStringLiteral("SaveRecipeDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({QStringLiteral("Recipes (*.qvr)"), QStringLiteral("All files (*)")});
    dialog.setDefaultSuffix(QStringLiteral("qvr"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    SaveRecipeAs(dialog.selectedFiles().first().toStdString());
}

} // namespace qv
