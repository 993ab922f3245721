// RGB and LRGB Combine of 4096 x 4096 frames into the 48-bit result's plane (CombineImage, rows
// on the program's pool), beside OpenCV's float colour conversions there and back where OpenCV
// was found: for LRGB the pixel's work is a conversion into HSV or Lab and back.
#include "StarFrame.h"
#include "combine/BackgroundLevel.h"
#include "combine/LRGBCombine.h"
#include "combine/RGBCombine.h"
#include "core/ParallelRows.h"

#include <benchmark/benchmark.h>
#ifdef QV_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

using namespace qv;
using namespace qv::bench;

namespace {

TLRGBChannel Channel(const TDataContainer& plane) {
    const TSampleRange range = SampleRange(plane);
    TLRGBChannel c;
    c.Plane = &plane;
    c.Max = range.Max;
    c.Min = range.Min;
    c.Background = BackgroundLevel(plane, range);
    return c;
}

void BM_RGBCombine(benchmark::State& state) {
    const TFrame& f = Frame();
    const double max = f.Facts.DataMax;
    TRGBCombineParams p;
    p.Channels = {TCombineChannel{&f.Source, max, 1, 3, -2}, TCombineChannel{&f.Source, max, 0.8},
                  TCombineChannel{&f.Source, max, 1.2, -1, 1}};
    p.FullScale = 65535;
    for (auto _ : state) benchmark::DoNotOptimize(CombineImage(Side, Side, RGBCombineRows(p), {}));
}
BENCHMARK(BM_RGBCombine)->Unit(benchmark::kMillisecond)->UseRealTime();

// range(0): 0 HSL, 1 Lab.
void BM_LRGBCombine(benchmark::State& state) {
    const TFrame& f = Frame();
    TLRGBCombineParams p;
    p.Red = p.Green = p.Blue = p.Luminance = Channel(f.Source);
    p.Green.Intensity = 0.7; // colour, so that the conversions do their whole work
    p.Blue.OffsetX = 2;
    p.ColourSpace = state.range(0) ? TLRGBColourSpace::Lab : TLRGBColourSpace::HSL;
    p.FullScale = 65535;
    for (auto _ : state)
        benchmark::DoNotOptimize(CombineImage(Side, Side, LRGBCombineRows(p), {}));
}
BENCHMARK(BM_LRGBCombine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef QV_HAVE_OPENCV
// range(0): 0 HSV, 1 Lab; float BGR in 0 … 1 there and back.
void BM_OpenCVConvertThereAndBack(benchmark::State& state) {
    const TFrame& f = Frame();
    cv::setNumThreads(HardwareThreads());
    const cv::Mat grey(Side, Side, CV_32F, f.Source.Data());
    cv::Mat scaled, bgr, converted, back;
    grey.convertTo(scaled, CV_32F, 1.0 / f.Facts.DataMax);
    cv::merge(std::vector<cv::Mat>{scaled, scaled * 0.7, scaled}, bgr);
    const bool lab = state.range(0) != 0;
    for (auto _ : state) {
        cv::cvtColor(bgr, converted, lab ? cv::COLOR_BGR2Lab : cv::COLOR_BGR2HSV);
        cv::cvtColor(converted, back, lab ? cv::COLOR_Lab2BGR : cv::COLOR_HSV2BGR);
        benchmark::DoNotOptimize(back.data);
    }
}
BENCHMARK(BM_OpenCVConvertThereAndBack)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

} // namespace
