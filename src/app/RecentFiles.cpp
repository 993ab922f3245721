/*
 * Takes its own copy of the list and removes the name before inserting it, so re-adding a file
 * never duplicates it.
 */
#include "RecentFiles.h"

#include <algorithm>

namespace qv {

std::vector<std::string> AddRecentFile(std::vector<std::string> files, const std::string& name) {
    files.erase(std::remove(files.begin(), files.end(), name), files.end());
    files.insert(files.begin(), name);
    if (files.size() > MaxRecentFiles) files.resize(MaxRecentFiles);
    return files;
}

} // namespace qv
