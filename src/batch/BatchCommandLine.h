#pragma once
// The batch program's command line: --recipe <file> and commands given on the line
// (--<command> <values>, in the recipe line's forms; a command without parameters takes none),
// applied in the order given; -o <folder> for the results; --one-file-at-a-time; --help. Every
// other argument names input files, and every argument after "--" does, even one starting with
// '-'.
#include "BatchRun.h"

#include <string>
#include <vector>

namespace qv {

struct TBatchCommandLine {
    TBatchOptions Options;
    std::vector<std::string> Inputs;
    bool Help = false;
    std::string Error; // empty when the line was read; then there are steps, inputs and a folder
};

TBatchCommandLine ReadBatchCommandLine(const std::vector<std::string>& arguments);
std::string BatchUsage();

} // namespace qv
