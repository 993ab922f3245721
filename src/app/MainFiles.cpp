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

namespace qv {

namespace {

QStringList NameFilters(const std::string& pipeFilter) {
    QStringList list;
    for (const std::string& f : DialogFilters(pipeFilter))
        list << QString::fromStdString(f);
    return list;
}

} // namespace

void TfrmMain::ReplaceImage(std::unique_ptr<TFImage> image) {
    // The undo state belongs to the image it was taken from.
    ClearUndo(UndoState);
    UndoChanged();
    FImage = std::move(image);
    PaintBox1->SetImage(FImage.get());
    frmDisplayMode->SetImage(FImage.get());
    frmMagGlass->SetImage(FImage.get());
    ResetOverlays();
}

void TfrmMain::ShowOpenFailure() {
    SetPanel(spHint, "Could not open image.");
    SetPanel(spImageInfo, {});
    setWindowTitle(QString::fromUtf8(MainTitle));
    ApplyZoom();
    SetPanel(spImageInfo, {});
    frmDisplayMode->RefreshDisplayMode();
    UpdateActions();
}

void TfrmMain::ShowNewImage(const std::string& name) {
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
    if (frmDisplayMode->isVisible()) {
        frmDisplayMode->SelectMinMax();
        frmDisplayMode->RefreshDisplayMode();
    }
}

void TfrmMain::OpenImage(const std::string& name) {
    ReplaceImage(std::make_unique<TFImage>(*FMessages));
    if (FImage->LoadFromFile(name) < 0) {
        ShowOpenFailure();
        return;
    }
    ShowNewImage(name);
    FFolderFiles = ScanFolder(FolderOf(name));
    FFolderIndex = IndexOfFile(FFolderFiles, name);
    UpdateActions();
    FRecentFiles = AddRecentFile(FRecentFiles, name);
    RebuildRecentMenu();
    SaveRecentFiles();
}

void TfrmMain::StepImage(int index) {
    FFolderIndex = index;
    const std::string name = FFolderFiles[static_cast<std::size_t>(index)];
    ReplaceImage(std::make_unique<TFImage>(*FMessages));
    if (FImage->LoadFromFile(name) < 0) {
        ShowOpenFailure();
        return;
    }
    ShowNewImage(name);
    UpdateActions();
}

void TfrmMain::NextImage() {
    const int count = static_cast<int>(FFolderFiles.size());
    if (count > 0) StepImage(NextIndex(FFolderIndex, count));
}

void TfrmMain::PreviousImage() {
    const int count = static_cast<int>(FFolderFiles.size());
    if (count > 0) StepImage(PreviousIndex(FFolderIndex, count));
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
    QFileDialog dialog(this, QStringLiteral("Save"));
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(NameFilters(BuildSaveFilter(SaveKey(*FImage))));
    dialog.setDefaultSuffix(QStringLiteral("jpg"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    SaveImageAs(dialog.selectedFiles().first().toStdString());
}

void TfrmMain::SaveImageAs(const std::string& name) {
    // A format that cannot hold the image is refused before its options dialog opens.
    if (const std::string refusal = FImage->SaveRefusal(name); !refusal.empty()) {
        ShowError(*FMessages, refusal);
        return;
    }
    switch (SaveRoute(name)) {
    case TSaveRoute::JPEG:
        frmJPGOptions->SetTarget(FImage.get(), name);
        frmJPGOptions->exec();
        break;
    case TSaveRoute::TIFF:
        frmTIFFOptions->SetTarget(FImage.get(), name);
        frmTIFFOptions->exec();
        break;
    case TSaveRoute::FITS:
        FImage->SaveFITS(name);
        break;
    case TSaveRoute::FreeImage:
        if (FImage->SaveToFile(name) == 0)
            setWindowTitle(QString::fromStdString(MainCaption(name)));
        break;
    }
}

// ---- Recent files

void TfrmMain::RebuildRecentMenu() {
    mnuRecent->clear();
    for (const std::string& name : FRecentFiles) {
        QAction* entry = mnuRecent->addAction(QString::fromStdString(name));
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
    if (dib.empty()) return;
    auto image = std::make_unique<TFImage>(*FMessages);
    if (image->LoadFromDIB(dib.data(), dib.size()) != 0) return;
    ReplaceImage(std::move(image));
    ShowNewImage(PasteName);
    UpdateActions();
}

void TfrmMain::ClearClipboard() {
    ClearClipboardContents();
}

// ---- Scanner

void TfrmMain::SelectSource() {
    if (!FScanner) FScanner = std::make_unique<TSaneScanner>();
    FTwainSource = SelectScannerSource(this, *FScanner);
}

void TfrmMain::Acquire() {
    if (FTwainSource < 0) SelectSource();
    if (FTwainSource < 0 || FTwainSource >= static_cast<int>(FScanner->KnownSources().size()))
        return;
    const std::string source =
        FScanner->KnownSources()[static_cast<std::size_t>(FTwainSource)].Name;
    TScannedImage scanned;
    if (!AcquireFromScanner(this, *FScanner, source, scanned)) return;
    ++FAcquireCount;
    LoadAcquiredBitmap(scanned.Desc);
}

void TfrmMain::LoadAcquiredBitmap(const TBitmapDesc& bitmap) {
    auto image = std::make_unique<TFImage>(*FMessages);
    if (image->LoadFromBitmap(bitmap) != 0) return; // the window stays as it was
    ReplaceImage(std::move(image));
    ShowNewImage(ScannerName);
    UpdateActions();
}

} // namespace qv
