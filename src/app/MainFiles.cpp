// The main window's commands that bring in or write out a whole image: open, next, previous,
// save, the clipboard and the scanner.
#include "main.h"

#include "app/ClipboardBridge.h"
#include "app/FileCommands.h"
#include "app/FolderScan.h"
#include "app/JPGOptionsForm.h"
#include "app/PaintBox.h"
#include "app/RecentFiles.h"
#include "app/SaneScanner.h"
#include "app/ScannerDialogs.h"
#include "app/TIFFOptionsForm.h"
#include "app/ZoomTable.h"
#include "core/fileio.h"
#include "view/DisplayModeForm.h"
#include "view/MagGlassForm.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>

namespace qv {

namespace {

QStringList NameFilters(const std::string& pipeFilter) {
    QStringList list;
    for (const std::string& f : DialogFilters(pipeFilter))
        list << QString::fromStdString(f);
    return list;
}

} // namespace

// Takes ownership of the new image and drops all that belonged to the old one. It shows no caption
// or name: callers follow with ShowNewImage once the image has loaded.
void TfrmMain::ReplaceImage(std::unique_ptr<TFImage> image) {
    // The undo state belongs to the image it was taken from.
    ClearUndo(UndoState);
    UndoChanged();
    // This frees the old image, so the paint box, display-mode window and magnifier get the new
    // pointer straight after it.
    FImage = std::move(image);
    PaintBox1->SetImage(FImage.get());
    frmDisplayMode->SetImage(FImage.get());
    frmMagGlass->SetImage(FImage.get());
    ResetOverlays();
    ClearPixelInfo();
    // Callers whose image is in no file set the flag again after this call.
    FModified = false;
}

// By now OpenImage has already installed the image that failed to load, so the caption goes back
// to the bare title and the views are refreshed to match.
void TfrmMain::ShowOpenFailure() {
    SetPanel(spHint, "Could not open image.");
    SetPanel(spImageInfo, {});
    setWindowTitle(QString::fromUtf8(MainTitle));
    ApplyZoom();
    SetPanel(spImageInfo, {});
    frmDisplayMode->RefreshDisplayMode();
    UpdateActions();
}

// Reads FImage, so ReplaceImage must have run first. The zoom goes back to its default before the
// fit, so nothing of the last image's zoom carries over.
void TfrmMain::ShowNewImage(const std::string& name) {
    FRecorded.clear();
    FUndoTakesRecord = false;
    FZoomIndex = DefaultZoomIndex;
    FZoom = 1;
    FitToWindow();
    ApplyZoom();
    PaintBox1->update();
    setWindowTitle(QString::fromStdString(MainCaption(name)));
    ShowImageInfo();
    // How the file was read (a plane of a cube, precision lost), or nothing left from before.
    SetPanel(spHint, FImage->LoadNote);
    FCurrentName = name;
    frmDisplayMode->ShowNewImage();
}

void TfrmMain::OpenImage(const std::string& name) {
    if (!AskToSaveChanges()) return;
    // The new image is installed before it loads, so a failed open loses the old picture.
    // StepImage, paste and scan load first and replace afterwards.
    ReplaceImage(std::make_unique<TFImage>(*FMessages));
    if (FImage->LoadFromFile(name) < 0) {
        ShowOpenFailure();
        return;
    }
    ShowNewImage(name);
    // Reached only after a successful load: a failed open leaves the folder list and the recent
    // files as they were.
    FFolderFiles = ScanFolder(FolderOf(name));
    // May be -1 when the name is not in the list by exact text; stepping then starts at an end of
    // the list.
    FFolderIndex = IndexOfFile(FFolderFiles, name);
    UpdateActions();
    FRecentFiles = AddRecentFile(FRecentFiles, name);
    RebuildRecentMenu();
    SaveRecentFiles();
}

// Files that cannot be read are passed over without a message; the current file comes last, so a
// folder of one file reopens it. When nothing can be read the current image stays.
void TfrmMain::StepImage(bool forward) {
    const int count = static_cast<int>(FFolderFiles.size());
    if (count == 0 || !AskToSaveChanges()) return;
    int index = FFolderIndex;
    // Each entry is tried at most once: from index 2 of 4, going forward tries 3, 0, 1, 2.
    for (int tried = 0; tried < count; ++tried) {
        index = forward ? NextIndex(index, count) : PreviousIndex(index, count);
        const std::string name = FFolderFiles[static_cast<std::size_t>(index)];
        auto image = std::make_unique<TFImage>(FStepSink);
        // Quiet covers the load alone and is reset before the result is looked at, so both
        // outcomes leave it off.
        FStepSink.Quiet = true;
        const bool loaded = image->LoadFromFile(name) >= 0;
        FStepSink.Quiet = false;
        if (!loaded) continue;
        // The position moves only on success, so a round of failures leaves it where it was.
        FFolderIndex = index;
        ReplaceImage(std::move(image));
        ShowNewImage(name);
        UpdateActions();
        return;
    }
    SetPanel(spHint, "Could not open image.");
}

void TfrmMain::NextImage() {
    StepImage(true);
}

void TfrmMain::PreviousImage() {
    StepImage(false);
}

void TfrmMain::acnFileOpenExecute() {
    QFileDialog dialog(this, QStringLiteral("Open"));
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(NameFilters(BuildOpenFilter()));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    OpenImage(dialog.selectedFiles().first().toStdString());
}

void TfrmMain::acnFileSaveExecute() {
    SaveWithDialog();
}

// Returns true only when a file was written. AskToSaveChanges passes this on as leave to replace
// the image, so a cancelled dialog or a failed save must give false.
bool TfrmMain::SaveWithDialog() {
    QFileDialog dialog(this, QStringLiteral("Save"));
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(NameFilters(BuildSaveFilter(SaveKey(*FImage))));
    // A name typed without an extension becomes a .jpg one and so takes the JPEG route in
    // SaveImageAs.
    dialog.setDefaultSuffix(QStringLiteral("jpg"));
    const std::string folder = SaveFolder(FImage->FileName, FCurrentName);
    if (!folder.empty()) dialog.setDirectory(QString::fromStdString(folder));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    return SaveImageAs(dialog.selectedFiles().first().toStdString());
}

bool TfrmMain::SaveImageAs(const std::string& name) {
    // A format that cannot hold the image is refused before its options dialog opens.
    if (const std::string refusal = FImage->SaveRefusal(name); !refusal.empty()) {
        ShowError(*FMessages, refusal);
        return false;
    }
    bool saved = false;
    switch (SaveRoute(name)) {
    case TSaveRoute::JPEG:
        frmJPGOptions->SetTarget(FImage.get(), name);
        // Accepted is tested first because the dialog object is reused: after Cancel, SaveStatus
        // still holds the result of an earlier OK.
        saved = frmJPGOptions->exec() == QDialog::Accepted && frmJPGOptions->SaveStatus() == 0;
        break;
    case TSaveRoute::TIFF:
        frmTIFFOptions->SetTarget(FImage.get(), name);
        saved = frmTIFFOptions->exec() == QDialog::Accepted && frmTIFFOptions->SaveStatus() == 0;
        break;
    case TSaveRoute::FITS:
        saved = FImage->SaveFITS(name) == 0;
        break;
    case TSaveRoute::FreeImage:
        saved = FImage->SaveToFile(name) == 0;
        break;
    }
    // A cancelled or failed save leaves the flag set, so the question about changes comes up
    // again.
    if (saved) {
        setWindowTitle(QString::fromStdString(MainCaption(name)));
        FModified = false;
    }
    return saved;
}

// The standard three-way question: Save (through the save dialog), Discard, or Cancel, which keeps
// the image and stops whatever was about to replace it.
bool TfrmMain::AskToSaveChanges() {
    // True means the caller may go on. An image without pixels has nothing to save, so it raises
    // no question even when marked as modified.
    if (!FModified || FImage->Dib == nullptr) return true;
    QMessageBox box(QMessageBox::Warning, QString::fromUtf8(MainTitle),
                    QString::fromStdString(SaveChangesText(FCurrentName)),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    box.setObjectName(QStringLiteral("SaveChangesBox"));
    box.setInformativeText(QStringLiteral("Your changes will be lost if you don't save them."));
    box.setDefaultButton(QMessageBox::Save);
    switch (box.exec()) {
    case QMessageBox::Save:
        return SaveWithDialog();
    case QMessageBox::Discard:
        // Discard only gives leave and does not clear FModified: if the command then stops, the
        // image stays and still counts as changed.
        return true;
    default:
        return false;
    }
}

// ---- Recent files

void TfrmMain::RebuildRecentMenu() {
    mnuRecent->clear();
    for (const std::string& name : FRecentFiles) {
        QAction* entry = mnuRecent->addAction(QString::fromStdString(name));
        // The name is captured by value, since a successful open replaces FRecentFiles and
        // rebuilds this menu.
        connect(entry, &QAction::triggered, this, [this, name] { OpenImage(name); });
    }
    mnuRecent->setEnabled(!FRecentFiles.empty());
}

// ---- Clipboard

void TfrmMain::CopyToClipboard() {
    if (PutImageOnClipboard(*FImage)) return;
    TMessage m;
    m.Icon = TMsgIcon::Error;
    m.Title = "Quorvel Image";
    m.Text = "Unable to set clipboard data";
    FMessages->Show(m);
}

void TfrmMain::PasteFromClipboard() {
    const std::vector<std::uint8_t> dib = DIBFromClipboard();
    // An empty clipboard ends the command before the user is asked anything.
    if (dib.empty() || !AskToSaveChanges()) return;
    auto image = std::make_unique<TFImage>(*FMessages);
    // The current image is still in place here, so unusable data leaves it untouched.
    if (image->LoadFromDIB(dib.data(), dib.size()) != 0) return;
    ReplaceImage(std::move(image));
    ShowNewImage(PasteName);
    UpdateActions();
    // Has to follow ReplaceImage, which clears the flag.
    FModified = true; // held in no file yet
}

void TfrmMain::ClearClipboard() {
    ClearClipboardContents();
}

// ---- Scanner

void TfrmMain::SelectSource() {
    // The scanner object is made on first use and then kept for later scans.
    if (!FScanner) FScanner = std::make_unique<TSaneScanner>();
    FTwainSource = SelectScannerSource(this, *FScanner);
}

void TfrmMain::Acquire() {
    if (!AskToSaveChanges()) return;
    if (FTwainSource < 0) SelectSource();
    // Catches a choice that was dismissed as well as an index past the end of the source list.
    if (FTwainSource < 0 || FTwainSource >= static_cast<int>(FScanner->KnownSources().size()))
        return;
    const std::string source =
        FScanner->KnownSources()[static_cast<std::size_t>(FTwainSource)].Name;
    if (!AskScanOptions(this, *FScanner, source)) return;
    TScannedImage scanned;
    if (!AcquireFromScanner(this, *FScanner, source, scanned)) return;
    // Counts only scans that delivered a picture; the returns above skip it.
    ++FAcquireCount;
    LoadAcquiredBitmap(scanned.Desc);
}

void TfrmMain::LoadAcquiredBitmap(const TBitmapDesc& bitmap) {
    auto image = std::make_unique<TFImage>(*FMessages);
    if (image->LoadFromBitmap(bitmap) != 0) return; // the window stays as it was
    ReplaceImage(std::move(image));
    ShowNewImage(ScannerName);
    UpdateActions();
    FModified = true; // held in no file yet
}

} // namespace qv
