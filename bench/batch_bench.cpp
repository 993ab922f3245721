// The batch program's cost over a night of frames: 16 files of 2048 x 2048 16-bit FITS, read
// and written alone (an empty recipe) against read, put through a three-command recipe (levels,
// gamma, median 5 x 5) and written. Both ways of using the two cores: two files in flight, each
// command on one thread, or one file at a time with each command's rows on every thread.
#include "batch/BatchRun.h"
#include "core/fimage.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace qv;

constexpr int Side = 2048;
constexpr int Frames = 16;

struct TNight {
    std::filesystem::path Folder;
    std::vector<std::string> Files;
    TNight() {
        Folder = std::filesystem::temp_directory_path() / ("qv_batch_bench_" + std::to_string(getpid()));
        std::filesystem::create_directories(Folder / "out");
        TSilentSink sink;
        TFImage image(sink);
        image.AllocateGrey(Side, Side, 0, 0, 16);
        for (int i = 0; i < Frames; ++i) {
            for (int y = 0; y < Side; ++y)
                for (int x = 0; x < Side; ++x)
                    image.SetGrey16(x, y, 1000 + ((x * 2654435761u + y * 40503u + i * 977u) >> 16) % 60000);
            Files.push_back((Folder / ("frame" + std::to_string(i) + ".fits")).string());
            image.Header.clear();
            if (image.SaveFITS(Files.back()) != 0) std::abort();
        }
    }
    ~TNight() { std::filesystem::remove_all(Folder); }
};

const TNight& Night() {
    static const TNight night;
    return night;
}

std::vector<TRecipeStep> Recipe(bool withCommands) {
    std::vector<TRecipeStep> steps;
    if (!withCommands) return steps;
    for (const char* line : {"levels 1000:60000:0:65535", "gamma 0.8", "median 5"}) {
        TRecipeStep step;
        std::string error;
        if (!ParseRecipeLine(line, step, error)) std::abort();
        steps.push_back(step);
    }
    return steps;
}

// Arguments: commands (0 read and write alone, 1 the recipe), files in parallel (0 or 1).
void BM_Night(benchmark::State& state) {
    const TNight& night = Night();
    const TBatchOptions options{Recipe(state.range(0) != 0), (night.Folder / "out").string(),
                                state.range(1) != 0, {}};
    for (auto _ : state) {
        const TBatchSummary summary = RunBatch(night.Files, options);
        if (summary.Failed != 0) state.SkipWithError("a file failed");
    }
}
BENCHMARK(BM_Night)
    ->ArgNames({"recipe", "parallel_files"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace
