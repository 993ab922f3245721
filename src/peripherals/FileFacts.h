#pragma once
// The texts of the file properties window that do not come from the desktop: the parts of a file
// name and the size line.
#include <cstdint>
#include <string>

namespace qv {

// "photo.jpg" of "/data/photo.jpg"; the name itself when it has no folder.
std::string FileNamePart(const std::string& name);
// "/data/" of "/data/photo.jpg", ending with the separator; empty when the name has no folder.
std::string FolderPart(const std::string& name);
// The size in kilobytes with one decimal (an exact tie to the even digit, "." as the decimal
// point) and in bytes: "12.5KB (12800 bytes)".
std::string FileSizeText(std::uint64_t bytes);

} // namespace qv
