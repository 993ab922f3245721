#pragma once
// The batch program's work without its command line: the files named (patterns and folders
// expanded), each read, put through the recipe's steps and saved under the same name into the
// output folder, with a HISTORY card per step in FITS files. A file that fails is reported and
// left out; it never stops the others, and its output is never half-written (every save replaces
// its target only when complete).
#include "recipe/RecipeCodec.h"

#include <functional>
#include <string>
#include <vector>

namespace qv {

// The files a list of names stands for, in order: a name with *, ? or [ is a pattern (as the
// shell would expand it, for names given quoted; folders it matches are left out), a folder
// stands for the image files directly inside it (one level, by extension, sorted), anything else
// for itself. What cannot be used goes to problems as "<name>: <why>", the other names still
// expanded: a pattern that matches nothing, a folder with no image files or that cannot be read,
// a name that cannot be looked at (missing, a loop of symbolic links, a file in its path).
// Never throws for what it finds on disk.
std::vector<std::string> ExpandInputs(const std::vector<std::string>& names,
                                      std::vector<std::string>& problems);

// Where the result of input goes: the output folder and the input's own file name, a
// tile-compressed name (x.fits.fz, x.fz) made the plain FITS name (x.fits).
std::string OutputName(const std::string& input, const std::string& folder);

// One file: empty when done, else why not ("<file>: <reason>"). Anything but a regular file (a
// FIFO, a device) is refused before it is opened. Its commands fill planes kept in planes (or
// fresh ones when null).
std::string ProcessFile(const std::string& input, const std::vector<TRecipeStep>& steps,
                        const std::string& output, TPlaneStore* planes = nullptr);

struct TBatchSummary {
    int Done = 0;
    int Failed = 0;
};

struct TBatchOptions {
    std::vector<TRecipeStep> Steps;
    std::string OutputFolder;
    // Two files in flight on the program's pool (each command then on one thread), rather than
    // one file at a time with each command's rows spread over the pool.
    bool FilesInParallel = true;
    // One line per file as it ends ("[2/16] m31.fits: done"), called one at a time.
    std::function<void(const std::string&)> Report;
};

TBatchSummary RunBatch(const std::vector<std::string>& files, const TBatchOptions& options);

} // namespace qv
