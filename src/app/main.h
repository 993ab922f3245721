#pragma once
// TfrmMain: the main window. It owns the one current image and shows it in a scrolling paint box
// at a zoom from a fixed table; its commands are QActions built from the command table and enabled
// by the action rule; a seven-panel status bar reports the image, the zoom, the pixel under the
// mouse and the progress of long commands. Every new image replaces the old object.
#include "app/ActionEnabler.h"
#include "app/QuietSink.h"
#include "app/ToolPlacement.h"
#include "core/DataContainerUndo.h"
#include "core/fimage.h"
#include "measure/Aperture.h"

#include <QMainWindow>
#include <QPoint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QAction;
class QDialog;
class QMenu;
class QPainter;
class QScrollArea;
class QToolBar;

namespace qv {

class TfrmAbout;
class TfrmDisplayMode;
class TMainAdjustHost;
class TfrmJPGOptions;
class TfrmLinePlot;
class TfrmMagGlass;
class TfrmPhotometry;
class TfrmPhotometryChart;
class TfrmPhotometryReport;
class TfrmPhotometryResults;
class TfrmPrint;
class TfrmTIFFOptions;
class TfrmViewPalette;
class TfrmZoom;
class TKivStatusBar;
class TMessageBoxSink;
class TPaintBox;
class TSelectionOverlay;
class TSaneScanner;

constexpr int MainHelpContext = 20;

// Status bar panels.
enum TMainPanel : int {
    spHint = 0,
    spImageInfo = 1,
    spZoom = 2,
    spPosition = 3,
    spPixel = 4,
    spProgress = 5,
};

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    // Messages of the image and the commands go to messages; null shows them as message boxes.
    explicit TfrmMain(IMessageSink* messages = nullptr, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The current image: always an object, possibly empty.
    TFImage* Image() const { return FImage.get(); }
    QAction* Action(std::string_view name) const;

    // Files.
    void OpenImage(const std::string& name);
    void NextImage();
    void PreviousImage();
    // The save of a chosen name: the JPEG or TIFF options dialog, the FITS writer or FreeImage.
    // True when the file was written; the caption then shows the name.
    bool SaveImageAs(const std::string& name);
    // Whether the image was changed since it was opened or saved (or never came from a file).
    bool Modified() const { return FModified; }
    void SetModified(bool modified) { FModified = modified; }
    const std::vector<std::string>& FolderFiles() const { return FFolderFiles; }
    int FolderIndex() const { return FFolderIndex; }
    const std::string& CurrentName() const { return FCurrentName; }
    const std::vector<std::string>& RecentFiles() const { return FRecentFiles; }

    // Zoom.
    void ApplyZoom();
    void ZoomIn();
    void ZoomOut();
    void SetCustomZoom(long double percent);
    void FitToWindow();
    int ZoomIndex() const { return FZoomIndex; }
    float Zoom() const { return FZoom; }
    // The room FitToWindow fits a picture into: the client size less the bars and 20 pixels.
    QSize FitRoom() const;

    // Status bar.
    void ShowImageInfo();
    void ShowPixelInfo(int x, int y);
    QString PanelText(int panel) const;

    // Clipboard and scanner.
    void CopyToClipboard();
    void PasteFromClipboard();
    void ClearClipboard();
    void LoadAcquiredBitmap(const TBitmapDesc& bitmap);
    void SelectSource();
    void Acquire();
    int TwainSource() const { return FTwainSource; }
    int AcquireCount() const { return FAcquireCount; }

    // Command availability.
    void UpdateActions();
    void UpdateSelectionActions();
    void UpdatePasteAction();
    int SelectionTool() const;
    bool HasSelection() const;

    // Selection and magnifying glass: clears the selection (and the photometry apertures) and
    // resets the magnifying glass, for a new or reshaped image.
    void ResetOverlays();

    // Settings.
    void LoadSettings();
    void SaveSettings();

    // The first look (MainLook.cpp). Opens the file once the window is on the screen at its first
    // size, so that the picture is fitted to that size as the Open command fits it.
    void OpenAtStart(const std::string& name);
    // Shows FITS frames with row 1 at the bottom; only the view turns (ViewOrientation.h).
    void SetFITSRowOneAtBottom(bool value);
    bool FITSRowOneAtBottom() const { return FFITSRowOneAtBottom; }
    // The display mode a newly opened image starts in: "Min and Max" or "Auto Stretch".
    void SetOpeningDisplayMode(int mode);
    // Shows a tool window; the first time, beside the main window (ToolPlacement.h) unless the
    // settings gave it its place.
    void ShowToolWindow(QWidget* tool);
    // The two preferences, checkable entries of the View menu, kept in the settings.
    QAction* mnuViewAutoStretchOnOpen;
    QAction* mnuViewFITSRowOneAtBottom;

    TKivStatusBar* StatusBar1;
    QToolBar* ToolBar1;
    QScrollArea* ScrollBox1;
    TPaintBox* PaintBox1;
    QMenu* mnuRecent;
    TfrmDisplayMode* frmDisplayMode;
    TfrmZoom* frmZoom;
    TfrmJPGOptions* frmJPGOptions;
    TfrmTIFFOptions* frmTIFFOptions;
    TfrmAbout* frmAbout;
    TfrmMagGlass* frmMagGlass;
    TSelectionOverlay* Selection1;
    TfrmLinePlot* frmLinePlot = nullptr;
    // The photometry tool window and the windows of its results (MainPhotometry.cpp).
    TfrmPhotometry* frmPhotometry = nullptr;
    TfrmPhotometryResults* frmPhotometryResults = nullptr;
    TfrmPhotometryReport* frmPhotometryReport = nullptr;
    TfrmPhotometryChart* frmPhotometryChart = nullptr;
    // Print and Edit Palette (MainPrint.cpp).
    TfrmPrint* frmPrint = nullptr;
    TfrmViewPalette* frmViewPalette = nullptr;
    // The apertures placed in photometry mode; the first is the standard star.
    const std::vector<TAperture>& Apertures() const { return FApertures; }

    // The one-level undo state of the current image.
    TDataContainerUndo UndoState;
    // The Undo command follows UndoState.Enabled.
    void UndoChanged();
    IMessageSink& Messages() const { return *FMessages; }

    // The dialog of a processing command (made once, at start, from the command's line in the
    // processing table); null for other actions.
    QDialog* ProcessDialog(std::string_view action) const;

    // The recipe lines of the commands applied to the current image since it was opened, in
    // order (MainRecipe.cpp): the same lines go to the image's HISTORY, and Save Recipe writes
    // them. Undo takes back the last.
    const std::vector<std::string>& RecordedCommands() const { return FRecorded; }
    // Writes them as a recipe file; false (after a message) when there is none or the write failed.
    bool SaveRecipeAs(const std::string& name);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void InitMain();
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    void ConnectCommands();
    void RebuildRecentMenu();
    void LoadRecentFiles();
    void SaveRecentFiles() const;
    void CreateLookCommands();
    void LoadViewPreferences();
    void SaveViewPreferences() const;
    void OpenStartFile();

    // Handlers of the commands.
    void acnFileOpenExecute();
    void acnFileSaveExecute();
    void acnViewZoomCustomExecute();
    void acnViewFitToWindowExecute();
    void acnViewZoomLevelExecute();
    void acnViewDisplayModeExecute();
    void SelectionToolExecute(int tool);
    void CreateSelection();
    void acnEditCropExecute();
    void acnViewMagGlassExecute();
    void MagnifyAt(int x, int y);
    void acnHelpAboutExecute();

    // Commands that change the image's pixels or kind.
    void CreateProcessCommands();
    void CreateMeasureCommands();
    // Align and Stack (MainStack.cpp).
    void CreateStackCommands();
    void acnProcessAlignStackExecute();
    void CreateMetadataCommands();
    // RGB and LRGB Combine (MainCombine.cpp): the dialog made for each use, its image installed.
    void CreateCombineCommands();
    void InstallCombinedImage(std::unique_ptr<TFImage> image);
    void acnImageLinePlotExecute();
    void CreatePrintCommands();
    void acnImageEditPalExecute();
    void CreateSurfaceCommand();
    void acnImageSurfacePlotExecute();
    void CreatePhotometry();
    void EnterPhotometryMode();
    void LeavePhotometryMode();
    // The photometry windows' places as the settings keep them.
    void KeepPhotometryPlaces();
    void PhotometryMouseDown(int x, int y, Qt::MouseButton button);
    void ComputeAllApertures();
    void ClearApertures();
    void ShowPhotometryResults();
    void PaintApertures(QPainter& painter) const;
    void acnEditUndoExecute();
    void ConvertExecute(std::unique_ptr<TFImage> (*convert)(const TFImage&));
    void FlipExecute(int (*flip)(TFImage&, TDataContainerUndo&));
    // The recorder (MainRecipe.cpp): a dialog's applied command, Undo's taking it back, and
    // File > Save Recipe.
    void RecordCommand(const std::string& line);
    void ForgetUndoneCommand();
    void acnFileSaveRecipeExecute();

    // Makes a fresh object the current image (the old one is freed).
    void ReplaceImage(std::unique_ptr<TFImage> image);
    // After a load into a new image failed: nothing may run on the empty image.
    void ShowOpenFailure();
    // Everything that follows a new current image: fit, paint, caption, status, display range
    // and the commands.
    void ShowNewImage(const std::string& name);
    // Next (forward) or Previous: the first file in that direction that can be read.
    void StepImage(bool forward);
    // Asks whether to save a changed image before it goes; false when the user keeps it.
    bool AskToSaveChanges();
    // The save dialog and the save of the name chosen; false when cancelled or failed.
    bool SaveWithDialog();
    // The pixels changed: unsaved now, and the read-out no longer tells their values.
    void ImageChanged();
    void PaintBoxMouseMoved(int x, int y);
    void ClearPixelInfo();
    void SetPanel(int panel, const std::string& text);
    TActionState CurrentActionState() const;
    void ApplyEnabled(const TEnabledActions& enabled, bool selectionOnly);

    std::unique_ptr<TMessageBoxSink> FOwnSink;
    IMessageSink* FMessages;
    // The messages of images loaded by Next and Previous; it outlives them.
    TQuietSink FStepSink;
    std::unique_ptr<TFImage> FImage;
    bool FModified = false;
    std::vector<std::string> FFolderFiles;
    int FFolderIndex = -1;
    std::string FCurrentName;
    int FZoomIndex = 6;
    float FZoom = 1;
    int FTwainSource = -1;
    int FAcquireCount = 0;
    std::unique_ptr<TSaneScanner> FScanner;
    std::unique_ptr<TMainAdjustHost> FAdjustHost;
    std::vector<std::string> FRecentFiles;
    std::vector<QAction*> FActions;
    std::vector<std::pair<std::string_view, QDialog*>> FProcessDialogs;
    std::vector<std::string> FRecorded;
    // The undo state was recorded by the last recorded command (not by a flip, say).
    bool FUndoTakesRecord = false;
    bool FSettingsLoaded = false;
    bool FFITSRowOneAtBottom = false;
    std::string FStartFile;
    // Tool windows that have their place, and how those placed here stack.
    std::vector<QWidget*> FPlacedTools;
    TToolStack FToolStack;
    // Kept for the photometry windows, which keep their places in the settings.
    QPoint FPhotometryPos{300, 300};
    QPoint FPhotometryResultsPos{350, 350};
    std::vector<TAperture> FApertures;
    int FToolBeforePhotometry = stRectangle;
};

} // namespace qv
