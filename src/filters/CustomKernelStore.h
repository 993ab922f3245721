#pragma once
// Where the custom filter keeps its named kernels: the program's settings store, group
// "CustomFilters", one group per kernel holding "Name" (as typed) and "Filter" (KernelText).
#include "CustomKernels.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace qv {

// The names of the stored kernels, in the store's order.
QStringList CustomKernelNames();

// Stores the kernel under name, replacing one of that name. False when the name cannot be a
// group of the store (empty, or holding "/" or "\") or the store cannot be written.
bool SaveCustomKernel(const QString& name, const TKernel& kernel);

// The stored "Filter" text of name; nothing when there is none.
std::optional<QString> CustomKernelText(const QString& name);

void DeleteCustomKernel(const QString& name);

} // namespace qv
