/*
 * Lists a folder's image files and does the index arithmetic for stepping through them. FolderOf
 * gives ScanFolder its folder, and IndexOfFile finds the starting position in the result.
 */
#include "FolderScan.h"

#include "core/NaturalOrder.h"
#include "core/fileio.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace qv {

std::vector<std::string> ScanFolder(const std::string& folder) {
    std::vector<std::string> entries;
    std::error_code error;
    // The error_code overloads do not throw; a failure midway ends the loop and keeps the entries
    // read so far.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::string entry = it->path().filename().string();
        if (IsSupportedExtension(entry)) entries.push_back(std::move(entry));
    }
    // Sorted before the folder is put in front, so only entry names are compared.
    std::sort(entries.begin(), entries.end(), NaturalLess);
    std::vector<std::string> files;
    files.reserve(entries.size());
    for (const std::string& entry : entries)
        files.push_back(folder + "/" + entry);
    return files;
}

std::string FolderOf(const std::string& name) {
    const std::string folder = std::filesystem::path(name).parent_path().string();
    return folder.empty() ? "." : folder;
}

int IndexOfFile(const std::vector<std::string>& files, const std::string& name) {
    const auto it = std::find(files.begin(), files.end(), name);
    return it == files.end() ? -1 : static_cast<int>(it - files.begin());
}

int NextIndex(int index, int count) {
    return index + 1 >= count ? 0 : index + 1;
}

// Callers must rule out a count of 0, which would give -1 here.
int PreviousIndex(int index, int count) {
    return index - 1 < 0 ? count - 1 : index - 1;
}

} // namespace qv
