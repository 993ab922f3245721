/*
 * Opens the program's per-user settings store and enters the group of the named window; an empty
 * name stays at the top.
 */
#include "WindowSettings.h"

namespace qv {

std::unique_ptr<QSettings> WindowSettings(const QString& window) {
    auto settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                QStringLiteral("Tallowmere Labs"),
                                                QStringLiteral("Quorvel Image 3.0 Pro"));
    if (!window.isEmpty()) settings->beginGroup(window);
    return settings;
}

} // namespace qv
