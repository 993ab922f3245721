#pragma once
// The "Open Recent" list: the most recent file first, each file once, at most eight.
#include <string>
#include <vector>

namespace qv {

constexpr int MaxRecentFiles = 8;

// The list with name moved (or added) to the front and cut to MaxRecentFiles.
std::vector<std::string> AddRecentFile(std::vector<std::string> files, const std::string& name);

} // namespace qv
