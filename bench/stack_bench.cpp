// Calibration and stacking of 16 frames of 2048 x 2048 16-bit FITS in a temporary folder, as a
// night's set is handled: read, calibrate with dark, bias and flat, write each; and align and stack
// all 16 by Mean, Median and Sigma Clip, the files read included. Both cores, through the
// program's own FITS reader and writer.
#include "core/FITS.h"
#include "core/StarField.h"
#include "stack/AlignStack.h"
#include "stack/Calibrate.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace qv;

constexpr int Side = 2048, Frames = 16;

// Lights[k] and Outputs[k] belong together by index. The constructor leaves Outputs as names only;
// the files appear when calibration writes them.
struct TNightSet {
    std::filesystem::path Folder;
    std::vector<std::string> Lights, Outputs;
    TCalibrateParams Masters;

    TNightSet() {
        // The process id keeps two runs at the same time out of each other's folder, which the
        // destructor removes whole.
        Folder = std::filesystem::temp_directory_path() /
                 ("qv_stack_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(Folder);
        TStarFieldParams params;
        // The extra 64 samples leave a margin of 32 on each side, so a shifted crop stays inside
        // the field: columns run from 32 + 0 - 4 = 28 to 32 + 2047 - 0 = 2079, below 2112.
        params.Width = params.Height = Side + 64;
        const TStarField field = MakeStarField(params);
        TSilentSink quiet;
        const auto write = [&](const std::string& name, int dx, int dy) {
            std::vector<std::uint16_t> words(std::size_t{Side} * Side);
            for (int y = 0; y < Side; ++y)
                for (int x = 0; x < Side; ++x)
                    words[static_cast<std::size_t>(y) * Side + x] =
                        field.At(32 + x - dx, 32 + y - dy);
            // FITS stores 16-bit samples signed; the zero offset of 32768 lets them carry the full
            // unsigned range.
            WriteFITS(quiet, name, MakeFITSHeader(16, Side, Side, 1, 32768, ""), words.data(),
                      words.size());
        };
        for (int k = 0; k < Frames; ++k) {
            Lights.push_back(File("light" + std::to_string(k) + ".fts"));
            Outputs.push_back(File("calibrated" + std::to_string(k) + ".fts"));
            // All lights are crops of one field, differing only in offset: frame 7 is moved by (2,
            // 1). The pairs repeat after 15 frames, so frame 15 lies exactly on frame 0.
            write(Lights.back(), k % 5, k % 3);
        }
        // Must precede the writes below, which take their file names from here.
        Masters = {true, true, true, File("dark.fts"), File("bias.fts"), File("flat.fts")};
        std::vector<std::uint16_t> dark(std::size_t{Side} * Side), bias(dark.size());
        std::vector<float> flat(dark.size());
        // Small repeating patterns: dark 100 to 106, bias 300 to 302, flat 0.9 to 1.1, so the flat
        // never comes near zero.
        for (std::size_t i = 0; i < dark.size(); ++i) {
            dark[i] = static_cast<std::uint16_t>(100 + i % 7);
            bias[i] = static_cast<std::uint16_t>(300 + i % 3);
            flat[i] = 0.9f + static_cast<float>(i % 101) / 500.0f;
        }
        WriteFITS(quiet, Masters.DarkFile, MakeFITSHeader(16, Side, Side, 1, 32768, ""),
                  dark.data(), dark.size());
        WriteFITS(quiet, Masters.BiasFile, MakeFITSHeader(16, Side, Side, 1, 32768, ""),
                  bias.data(), bias.size());
        WriteFITS(quiet, Masters.FlatFile, MakeFITSHeader(-32, Side, Side, 1, 0, ""), flat.data(),
                  flat.size());
    }
    ~TNightSet() { std::filesystem::remove_all(Folder); }
    std::string File(const std::string& name) const { return (Folder / name).string(); }
};

// Built on the first call, which both benchmarks make before their timed loop, so writing the
// input files is not measured. The folder lasts until the program exits.
TNightSet& Set() {
    static TNightSet set;
    return set;
}

void BM_Calibrate16(benchmark::State& state) {
    TNightSet& set = Set();
    TSilentSink quiet;
    for (auto _ : state) {
        // Fresh in each iteration, so reading the three masters is part of the measured time.
        TCalibrationFrames frames;
        if (!LoadCalibrationFrames(quiet, set.Masters, Side, Side, frames) ||
            !CalibrateFiles(quiet, set.Lights, set.Outputs, frames, TProgress()))
            state.SkipWithError("calibration failed");
    }
}

// Argument: the method (1 Mean, 2 Median, 3 Sigma Clip).
void BM_Stack16(benchmark::State& state) {
    TNightSet& set = Set();
    TSilentSink quiet;
    TStackParams params;
    // The benchmark argument is cast straight to the enum, so the registered 1, 2 and 3 must match
    // its values.
    params.Method = static_cast<TStackMethod>(state.range(0));
    for (auto _ : state) {
        TStackResult result;
        // Stacks the raw lights, not the calibrated outputs, so it does not depend on
        // BM_Calibrate16 having run.
        if (AlignAndStack(quiet, set.Lights, Side / 2, Side / 2, params, result, TProgress()) !=
            TStackOutcome::Stacked)
            state.SkipWithError("stack failed");
    }
}

} // namespace

BENCHMARK(BM_Calibrate16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Stack16)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();
