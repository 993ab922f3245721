// quorvel-batch: the processing commands over many files, without the window.
//   quorvel-batch --recipe stretch.qvr -o out/ *.fits
//   quorvel-batch --levels 1000:60000:0:65535 --gamma 0.8 --median 5 -o out/ night/
#include "batch/BatchCommandLine.h"
#include "batch/BatchRun.h"

#include <filesystem>
#include <iostream>

int main(int argc, char** argv) {
    using namespace qv;
    const TBatchCommandLine line = ReadBatchCommandLine({argv + 1, argv + argc});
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
    TBatchOptions options = line.Options;
    options.Report = [](const std::string& text) { std::cout << text << std::endl; };
    const TBatchSummary summary = RunBatch(files, options);
    std::cout << summary.Done << " of " << files.size() << " files processed, " << summary.Failed
              << " failed.\n";
    return summary.Failed > 0 || !problems.empty() || files.empty() ? 1 : 0;
}
