/*
 * Keeps named kernels in the settings store, opening it anew in each function, so no state is held
 * here between calls.
 */
#include "CustomKernelStore.h"

#include "view/WindowSettings.h"

namespace qv {

namespace {

const QString Group = QStringLiteral("CustomFilters");

} // namespace

QStringList CustomKernelNames() {
    return WindowSettings(Group)->childGroups();
}

bool SaveCustomKernel(const QString& name, const TKernel& kernel) {
    // QSettings takes slashes as group separators: "a/b" would become a group b inside a.
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\')) return false;
    const std::unique_ptr<QSettings> settings = WindowSettings(Group);
    settings->beginGroup(name);
    settings->setValue(QStringLiteral("Name"), name);
    settings->setValue(QStringLiteral("Filter"), QString::fromStdString(KernelText(kernel)));
    settings->endGroup();
    // Writes pending changes now; otherwise the status could not yet tell of a failed write.
    settings->sync();
    return settings->status() == QSettings::NoError;
}

std::optional<QString> CustomKernelText(const QString& name) {
    const std::unique_ptr<QSettings> settings = WindowSettings(Group + u'/' + name);
    const QVariant text = settings->value(QStringLiteral("Filter"));
    if (!text.isValid()) return std::nullopt;
    return text.toString();
}

void DeleteCustomKernel(const QString& name) {
    const std::unique_ptr<QSettings> settings = WindowSettings(Group);
    // Removes the group with its keys. An empty name would remove every kernel, so pass a listed
    // one.
    settings->remove(name);
}

} // namespace qv
