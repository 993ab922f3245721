// The main window's settings: its state and bounds, the places of the display-mode and photometry
// windows, and the recent files, in the per-user settings of the program.
#include "main.h"

#include "app/RecentFiles.h"
#include "view/DisplayModeForm.h"
#include "view/WindowSettings.h"

#include <QSettings>

namespace qv {

namespace {

// These numbers are stored under "State", so changing them would misread settings that are already
// saved.
constexpr int wsMinimised = 1, wsNormal = 2, wsMaximised = 3;
const QString RecentFilesSettings = QStringLiteral("RecentFiles");

// Reads the integers of the keys given; false when one is missing or not a number.
bool ReadInts(const QSettings& settings, std::initializer_list<std::pair<const char*, int*>> keys) {
    // Keys are read in order up to the first bad one. By then the earlier targets are overwritten
    // and the failing one is 0, so a caller must not use the values after a false result.
    for (const auto& [key, value] : keys) {
        bool ok = false;
        *value = settings.value(QLatin1String(key)).toInt(&ok);
        if (!ok) return false;
    }
    return true;
}

// Takes true, false, 1 or 0 in any letter case. Anything else, such as "yes", counts as unreadable
// and leaves value as it was, so the caller's default survives.
bool ReadBool(const QSettings& settings, const char* key, bool& value) {
    const QVariant v = settings.value(QLatin1String(key));
    if (!v.isValid()) return false;
    const QString text = v.toString().toLower();
    if (text != QLatin1String("true") && text != QLatin1String("false") && text != "1" &&
        text != "0")
        return false;
    value = text == QLatin1String("true") || text == QLatin1String("1");
    return true;
}

} // namespace

// Restores the layout as a whole or not at all: everything is read into locals first, and the
// stored places are applied only if each needed key was readable.
void TfrmMain::LoadSettings() {
    const std::unique_ptr<QSettings> store = WindowSettings(MainWindowSettings);
    const QSettings& settings = *store;
    frmDisplayMode->move(300, 300);
    frmDisplayMode->hide();
    int state = 0, top = 0, left = 0, width = 0, height = 0, dmTop = 0, dmLeft = 0;
    int phTop = 0, phLeft = 0, resTop = 0, resLeft = 0;
    bool dmVisible = false;
    // The && stops at the first failure. DisplayModeVisible is read only when the seven integers
    // were all there.
    bool complete = ReadInts(settings, {{"State", &state},
                                        {"DisplayModeTop", &dmTop},
                                        {"DisplayModeLeft", &dmLeft},
                                        {"PhotometryTop", &phTop},
                                        {"PhotometryLeft", &phLeft},
                                        {"PhotometryResultsTop", &resTop},
                                        {"PhotometryResultsLeft", &resLeft}}) &&
                    ReadBool(settings, "DisplayModeVisible", dmVisible);
    // The bounds are kept only for a normal window.
    if (complete && state == wsNormal)
        complete = ReadInts(
            settings, {{"Top", &top}, {"Left", &left}, {"Width", &width}, {"Height", &height}});
    // One missing key discards the rest. With State 2 and no Width, the window opens maximised,
    // the photometry windows get their default places, and the display-mode window stays hidden at
    // 300, 300. With State 3, Width is not needed.
    if (!complete) {
        setWindowState(Qt::WindowMaximized);
        FPhotometryPos = {300, 300};
        FPhotometryResultsPos = {350, 350};
        return;
    }
    if (state == wsMinimised)
        setWindowState(Qt::WindowMinimized);
    else if (state == wsMaximised)
        setWindowState(Qt::WindowMaximized);
    else {
        setWindowState(Qt::WindowNoState);
        move(left, top);
        resize(width, height);
    }
    frmDisplayMode->move(dmLeft, dmTop);
    // Reached only when a stored place was applied; the default path above returns without adding
    // the window to the list.
    FPlacedTools.push_back(frmDisplayMode);
    if (dmVisible) frmDisplayMode->show();
    // Only remembered here. The photometry windows are moved to these places when their menu
    // actions show them.
    FPhotometryPos = {phLeft, phTop};
    FPhotometryResultsPos = {resLeft, resTop};
}

// The photometry places are refreshed first, because the fields are what gets written below. A
// window that is hidden now keeps the place noted earlier.
void TfrmMain::SaveSettings() {
    KeepPhotometryPlaces();
    const std::unique_ptr<QSettings> store = WindowSettings(MainWindowSettings);
    QSettings& settings = *store;
    const Qt::WindowStates ws = windowState();
    // The states are flags and can be set together, so the order matters: a window both minimised
    // and maximised is stored as 1, minimised.
    const int state = ws & Qt::WindowMinimized   ? wsMinimised
                      : ws & Qt::WindowMaximized ? wsMaximised
                                                 : wsNormal;
    settings.setValue(QStringLiteral("State"), state);
    // For a minimised or maximised window the bounds keys are left alone, so those of the last
    // normal window stay in the store. pos() includes the frame and width() does not, which
    // matches move() and resize() on loading.
    if (state == wsNormal) {
        settings.setValue(QStringLiteral("Top"), pos().y());
        settings.setValue(QStringLiteral("Left"), pos().x());
        settings.setValue(QStringLiteral("Width"), width());
        settings.setValue(QStringLiteral("Height"), height());
    }
    settings.setValue(QStringLiteral("DisplayModeTop"), frmDisplayMode->pos().y());
    settings.setValue(QStringLiteral("DisplayModeLeft"), frmDisplayMode->pos().x());
    settings.setValue(QStringLiteral("DisplayModeVisible"), frmDisplayMode->isVisible());
    settings.setValue(QStringLiteral("PhotometryTop"), FPhotometryPos.y());
    settings.setValue(QStringLiteral("PhotometryLeft"), FPhotometryPos.x());
    settings.setValue(QStringLiteral("PhotometryResultsTop"), FPhotometryResultsPos.y());
    settings.setValue(QStringLiteral("PhotometryResultsLeft"), FPhotometryResultsPos.x());
}

void TfrmMain::LoadRecentFiles() {
    const std::unique_ptr<QSettings> settings = WindowSettings(RecentFilesSettings);
    // Cleared first, so loading again does not double the entries.
    FRecentFiles.clear();
    for (int i = 1; i <= MaxRecentFiles; ++i) {
        // Gaps close up: with File1 and File3 stored and File2 empty, the list gets two names in
        // their old order.
        const QString name = settings->value(QStringLiteral("File%1").arg(i)).toString();
        if (!name.isEmpty()) FRecentFiles.push_back(name.toStdString());
    }
    RebuildRecentMenu();
}

// The removal must come before the writes, or it would delete the new entries too. Keys count from
// 1 as in LoadRecentFiles, so FRecentFiles[0] becomes File1.
void TfrmMain::SaveRecentFiles() const {
    const std::unique_ptr<QSettings> settings = WindowSettings(RecentFilesSettings);
    settings->remove(QString()); // the whole group: a shorter list leaves no old entries
    for (std::size_t i = 0; i < FRecentFiles.size(); ++i)
        settings->setValue(QStringLiteral("File%1").arg(i + 1),
                           QString::fromStdString(FRecentFiles[i]));
}

// The display preferences: the mode a new image opens in (a TfrmDisplayMode::TMode) and whether
// FITS frames show row 1 at the bottom. Missing values keep the defaults.
void TfrmMain::LoadViewPreferences() {
    // Unlike the window layout, the two preferences are read independently, so an unreadable mode
    // does not stop the row order from being restored.
    const std::unique_ptr<QSettings> store = WindowSettings(MainWindowSettings);
    const QSettings& settings = *store;
    int mode = TfrmDisplayMode::dmMinMax;
    if (ReadInts(settings, {{"OpenDisplayMode", &mode}})) SetOpeningDisplayMode(mode);
    bool bottomUp = false;
    if (ReadBool(settings, "FITSRowOneAtBottom", bottomUp)) SetFITSRowOneAtBottom(bottomUp);
}

// Shares the main window's settings group with SaveSettings but uses other keys, so neither
// overwrites what the other wrote.
void TfrmMain::SaveViewPreferences() const {
    const std::unique_ptr<QSettings> settings = WindowSettings(MainWindowSettings);
    settings->setValue(QStringLiteral("OpenDisplayMode"),
                       static_cast<int>(frmDisplayMode->OpeningMode()));
    settings->setValue(QStringLiteral("FITSRowOneAtBottom"), FFITSRowOneAtBottom);
}

} // namespace qv
