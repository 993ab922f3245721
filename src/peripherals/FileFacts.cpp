#include "FileFacts.h"

#include <charconv>

namespace qv {

std::string FileNamePart(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::string FolderPart(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

std::string FileSizeText(std::uint64_t bytes) {
    // Every 64-bit size divided by 1024 is exact in long double, so the one rounding is the
    // decimal one.
    const long double kilobytes = static_cast<long double>(bytes) / 1024;
    char text[64];
    const auto end =
        std::to_chars(text, text + sizeof text, kilobytes, std::chars_format::fixed, 1);
    return std::string(text, end.ptr) + "KB (" + std::to_string(bytes) + " bytes)";
}

} // namespace qv
