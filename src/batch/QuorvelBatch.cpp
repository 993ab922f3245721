// quorvel-batch: the processing commands over many files, without the window.
//   quorvel-batch --recipe stretch.qvr -o out/ *.fits
//   quorvel-batch --levels 1000:60000:0:65535 --gamma 0.8 --median 5 -o out/ night/
#include "batch/BatchCommandLine.h"
#include "batch/BatchRun.h"
#include "core/LibraryMessages.h"

#include <exception>
#include <filesystem>
#include <iostream>

namespace {

int Run(const std::vector<std::string>& arguments) {
    using namespace qv;
    const TBatchCommandLine line = ReadBatchCommandLine(arguments);
    if (line.Help) {
        std::cout << BatchUsage();
        return 0;
    }
    if (!line.Error.empty()) {
        std::cerr << "quorvel-batch: " << line.Error << "\n";
        return 2;
    }
    std::error_code error;
    std::filesystem::create_directories(line.Options.OutputFolder, error);
    if (error) {
        std::cerr << "quorvel-batch: " << line.Options.OutputFolder << ": " << error.message()
                  << "\n";
        return 2;
    }
    std::vector<std::string> problems;
    const std::vector<std::string> files = ExpandInputs(line.Inputs, problems);
    for (const std::string& problem : problems) std::cerr << problem << "\n";
    if (files.empty()) {
        std::cerr << "quorvel-batch: no files to process\n";
        return 1;
    }
    TBatchOptions options = line.Options;
    options.Report = [](const std::string& text) { std::cout << text << std::endl; };
    const TBatchSummary summary = RunBatch(files, options);
    std::cout << summary.Done << " of " << files.size() << " files processed, " << summary.Failed
              << " failed.\n";
    return summary.Failed > 0 || !problems.empty() ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    // The program says in its own words what failed; libtiff's lines about tags it does not know
    // (nearly every TIFF with EXIF data, read or written) would only bury that.
    qv::QuietImageLibraries();
    try {
        return Run({argv + 1, argv + argc});
    } catch (const std::exception& e) {
        // Nothing below should throw; if something does, a line and a status rather than an abort.
        std::cerr << "quorvel-batch: " << e.what() << "\n";
        return 2;
    }
}
