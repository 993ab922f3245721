#pragma once
// File types: the extensions the program opens, the filters of the open and save dialogs, and the
// FreeImage format that saving chooses from a name's extension.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct TFileFilter {
    std::string_view Description;
    std::string_view Pattern;
};

extern const std::array<std::string_view, 29> SupportedExtensions;
extern const std::array<TFileFilter, 22> FileFilters;

// "description|pattern|" for every row, in order.
std::string BuildOpenFilter();
// The same from the rows offered for a save key (-1 for grey images, else bits per pixel); empty
// when the key offers none.
std::string BuildSaveFilter(int saveKey);
// Rows of FileFilters offered for a save key, in table order.
std::vector<int> SaveFilterRows(int saveKey);

// Why the file cannot be read ("it is a folder", "it is a FIFO, not a file", or the system's
// words: "No such file or directory"); empty when it is a regular file that can be opened. Only regular files are read: opening a FIFO or
// a device would wait for a writer that may never come.
std::string UnreadableFileReason(const std::string& name);

// Upper-cased extension of a name, with its dot (".FITS"); empty when there is none.
std::string UpperExtension(const std::string& name);
bool IsSupportedExtension(const std::string& name);
// ".FIT", ".FITS" or ".FTS": the program's own FITS writer.
bool IsFITSExtension(const std::string& name);
// FreeImage format code for saving under this name; -1 (FIF_UNKNOWN) for any other extension.
int FormatFromExtension(const std::string& name);

} // namespace qv
