// Histogram equalisation on a camera-like 4096 x 4096 Grey16 frame (sky, noise, stars): the whole
// run, the table alone and the mapping alone, beside OpenCV's calcHist and LUT where OpenCV was
// found (OpenCV maps only 8-bit samples through a table: its LUT runs on an 8-bit frame of the
// same size).
#include "adjust/HistEq.h"
#include "core/ParallelRows.h"
#include "StarFrame.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstring>
#ifdef QV_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

using namespace qv;

using bench::Frame;
using bench::Side;
using bench::TFrame;

void BM_HistEqRun(benchmark::State& state) {
    TFrame& f = Frame();
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(f.Work.Data(), f.Source.Data(), TFrame::Bytes());
        state.ResumeTiming();
        if (!RunHistEq(f.Facts, &f.Work, nullptr, TProgress())) state.SkipWithError("run failed");
    }
}

void BM_HistEqTable(benchmark::State& state) {
    TFrame& f = Frame();
    for (auto _ : state)
        benchmark::DoNotOptimize(MakeHistEqTable(f.Facts, &f.Source, nullptr));
}

// The mapping into a plane kept from run to run.
void BM_HistEqMapping(benchmark::State& state) {
    TFrame& f = Frame();
    const THistEqTable table = MakeHistEqTable(f.Facts, &f.Source, nullptr);
    for (auto _ : state) {
        ParallelRows(Side, Side, HardwareThreads(), [&](int first, int last) {
            HistEqRow(table, f.Source.Row(first), f.Work.Row(first), Side * (last - first));
        });
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_HistEqRun)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_HistEqTable)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_HistEqMapping)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

#ifdef QV_HAVE_OPENCV
// Argument: the depth calcHist reads, 16 (the frame's words) or 32 (floats, as our planes hold).
void BM_OpenCVCalcHistLUT(benchmark::State& state) {
    TFrame& f = Frame();
    cv::setNumThreads(HardwareThreads());
    const cv::Mat words(Side, Side, CV_16U, f.Field.Pixels.data());
    const cv::Mat floats(Side, Side, CV_32F, f.Source.Data());
    const cv::Mat& source = state.range(0) == 16 ? words : floats;
    cv::Mat bytes, mapped(Side, Side, CV_8U), table(1, 256, CV_8U), histogram;
    words.convertTo(bytes, CV_8U, 1.0 / 256);
    for (int i = 0; i < 256; ++i)
        table.at<std::uint8_t>(i) = static_cast<std::uint8_t>(255 - i);
    const int channels[] = {0}, bins[] = {4096};
    const float range[] = {0, 65536};
    const float* ranges[] = {range};
    for (auto _ : state) {
        cv::calcHist(&source, 1, channels, cv::Mat(), histogram, 1, bins, ranges);
        cv::LUT(bytes, table, mapped);
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_OpenCVCalcHistLUT)
    ->Arg(16)
    ->Arg(32)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
#endif

} // namespace
