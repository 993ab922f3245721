#pragma once
// The image files of the current image's folder, for stepping with Next and Previous.
#include <string>
#include <vector>

namespace qv {

// Full paths (folder + "/" + entry) of the folder's entries whose extension is a supported one,
// in natural order of the entries' names (frame2 before frame10, case aside). Empty when the
// folder cannot be read.
std::vector<std::string> ScanFolder(const std::string& folder);
// The folder part of a path ("." for a bare name).
std::string FolderOf(const std::string& name);
// Position of name in files by exact text; -1 when absent.
int IndexOfFile(const std::vector<std::string>& files, const std::string& name);
// One step along a list of count entries, wrapping at both ends (a position of -1, a file that is
// not in the list, steps to the first or the last).
int NextIndex(int index, int count);
int PreviousIndex(int index, int count);

} // namespace qv
