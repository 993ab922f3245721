// The median filter on a camera-like 4096 x 4096 Grey16 frame (sky, noise, stars): the whole run
// (new plane, rows on the pool, copy back) and the rows alone into a plane kept from run to run,
// beside OpenCV's medianBlur on the same 16-bit samples where OpenCV was found.
#include "core/ParallelRows.h"
#include "StarFrame.h"
#include "filters/MedianFilter.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#ifdef QV_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

using namespace qv;

using bench::Frame;
using bench::Side;
using bench::TFrame;

// Argument: the window size.
void BM_MedianRun(benchmark::State& state) {
    TFrame& f = Frame();
    const TMedianParams params{0, static_cast<int>(state.range(0))};
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(f.Work.Data(), f.Source.Data(), TFrame::Bytes());
        state.ResumeTiming();
        if (!RunMedianFilter(params, f.Facts, &f.Work, nullptr, TProgress()))
            state.SkipWithError("run failed");
    }
}

void BM_MedianRows(benchmark::State& state) {
    TFrame& f = Frame();
    const TMedianParams params{0, static_cast<int>(state.range(0))};
    for (auto _ : state) {
        ParallelRows(Side, Side, HardwareThreads(), [&](int first, int last) {
            TMedianFilterRows rows(params, f.Facts, &f.Source, nullptr);
            for (int a = first; a < last; a += 64)
                rows.Values(a, std::min(last, a + 64), f.Work.Row(a));
        });
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_MedianRun)
    ->Arg(3)
    ->Arg(5)
    ->Arg(7)
    ->Arg(11)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_MedianRows)
    ->Arg(5)
    ->Arg(11)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

#ifdef QV_HAVE_OPENCV
// OpenCV takes 16-bit medians up to 5 x 5 only; two threads, as the pool has.
void BM_OpenCVMedianBlur16(benchmark::State& state) {
    TFrame& f = Frame();
    cv::setNumThreads(HardwareThreads());
    const cv::Mat source(Side, Side, CV_16U, f.Field.Pixels.data());
    cv::Mat target(Side, Side, CV_16U);
    target.setTo(0);
    for (auto _ : state) {
        cv::medianBlur(source, target, static_cast<int>(state.range(0)));
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_OpenCVMedianBlur16)
    ->Arg(3)
    ->Arg(5)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
#endif

} // namespace
