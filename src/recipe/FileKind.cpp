/*
 * Asks the file system what kind of thing a name is without opening it, and turns anything but a
 * regular file into a short reason. A failed lookup is answered first, with the system's own
 * message.
 */
#include "FileKind.h"

#include <filesystem>

namespace qv {

std::string NotAFileReason(const std::string& name) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::status(name, error);
    if (error) return error.message();
    switch (status.type()) {
    case fs::file_type::regular: return {};
    case fs::file_type::directory: return "it is a folder";
    case fs::file_type::fifo: return "it is a FIFO, not a file";
    case fs::file_type::socket: return "it is a socket, not a file";
    case fs::file_type::block:
    case fs::file_type::character: return "it is a device, not a file";
    default: return "it is not a regular file";
    }
}

} // namespace qv
