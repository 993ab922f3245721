#pragma once
// Where windows keep their settings (GetRegistryKey): the program's one per-user store,
// organisation "Tallowmere Labs", application "Quorvel Image 3.0 Pro". The main window's values
// sit at its top ("State", "Top", ...); any other window keeps its values in a group of its own.
#include <QSettings>
#include <QString>
#include <memory>

namespace qv {

// The group of the main window: the top of the store.
inline const QString MainWindowSettings;

// The store, opened at the group of the window named ("RecentFiles", "Scanner/test%3A0"); a
// group name may hold "/" for groups within groups.
std::unique_ptr<QSettings> WindowSettings(const QString& window);

} // namespace qv
