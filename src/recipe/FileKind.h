#pragma once
// Files read without the window (recipes, batch inputs, calibration frames) are looked at before
// they are opened: reading a FIFO waits for a writer that may never come, and a folder or a device
// is no file to read.
#include <string>

namespace qv {

// Why name is not a file that can be read ("it is a folder", "it is a FIFO, not a file", or the
// system's reason it cannot be looked at, such as "No such file or directory"); empty when it is
// a regular file, directly or through symbolic links.
std::string NotAFileReason(const std::string& name);

} // namespace qv
