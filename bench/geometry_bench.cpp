// Resize and Rotate of a 4096 x 4096 float plane, beside OpenCV's resize and warpAffine on the same
// samples when OpenCV is found, and beside the floor every run of ours sits on: a new plane of the
// result's size, allocated and written once.
//
// Arguments: the thread count (ours: threads of the program's pool; OpenCV: cv::setNumThreads).
#include "geometry/Resize.h"
#include "geometry/Rotate.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <random>

#ifdef QV_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

using namespace qv;

constexpr int Side = 4096;
constexpr int Enlarged = 8192;
constexpr double Angle = 30;

const TDataContainer& Source() {
    static const auto plane = [] {
        auto p = std::make_unique<TDataContainer>(Side, Side);
        std::mt19937 random(11);
        std::uniform_real_distribution<float> level(0.0f, 65535.0f);
        std::generate(p->Data(), p->Data() + static_cast<std::size_t>(Side) * Side,
                      [&] { return level(random); });
        return p;
    }();
    return *plane;
}

void BM_NewPlane(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    for (auto _ : state) {
        TDataContainer plane(side, side);
        std::fill(plane.Data(), plane.Data() + static_cast<std::size_t>(side) * side, 1.0f);
        benchmark::DoNotOptimize(plane.Data());
    }
}

void BM_Resize(benchmark::State& state) {
    const TDataContainer& source = Source();
    const auto kernel = static_cast<TResampleKernel>(state.range(0));
    const int threads = static_cast<int>(state.range(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            ResizeGrey(source, {kernel, Enlarged, Enlarged}, TProgress(), threads));
}

void BM_Rotate(benchmark::State& state) {
    const TDataContainer& source = Source();
    const int threads = static_cast<int>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(RotateGrey(source, {Angle}, TProgress(), threads));
}

BENCHMARK(BM_NewPlane)
    ->Arg(Enlarged)
    ->Arg(5595)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_Resize)
    ->ArgsProduct({{static_cast<int>(TResampleKernel::Lagrange)}, {1, 2}})
    ->ArgsProduct(
        {{static_cast<int>(TResampleKernel::NearestNeighbor),
          static_cast<int>(TResampleKernel::Bilinear), static_cast<int>(TResampleKernel::Bicubic),
          static_cast<int>(TResampleKernel::Mitchell), static_cast<int>(TResampleKernel::BSpline)},
         {2}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_Rotate)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

#ifdef QV_HAVE_OPENCV

const cv::Mat& SourceMat() {
    static const cv::Mat mat(Side, Side, CV_32F, Source().Data());
    return mat;
}

// A destination allocated and written once before the timing: OpenCV is usually called into a
// reused one (its fresh pages would cost more than the resampling here).
cv::Mat Touched(int width, int height) {
    return cv::Mat(height, width, CV_32F, cv::Scalar(0));
}

void BM_OpenCVResize(benchmark::State& state) {
    cv::setNumThreads(static_cast<int>(state.range(1)));
    cv::Mat target = Touched(Enlarged, Enlarged);
    for (auto _ : state) {
        cv::resize(SourceMat(), target, cv::Size(Enlarged, Enlarged), 0, 0,
                   static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(target.data);
    }
}

// The same turn and canvas as ours: the target's centre maps to the source's.
void BM_OpenCVRotate(benchmark::State& state) {
    cv::setNumThreads(static_cast<int>(state.range(0)));
    const TRotatedSize size = RotatedSize(Side, Side, Angle);
    cv::Mat turn = cv::getRotationMatrix2D(cv::Point2f(Side / 2.0f, Side / 2.0f), -Angle, 1.0);
    turn.at<double>(0, 2) += (size.Width - Side) / 2.0;
    turn.at<double>(1, 2) += (size.Height - Side) / 2.0;
    cv::Mat target = Touched(size.Width, size.Height);
    for (auto _ : state) {
        cv::warpAffine(SourceMat(), target, turn, cv::Size(size.Width, size.Height),
                       cv::INTER_NEAREST, cv::BORDER_CONSTANT, cv::Scalar(0));
        benchmark::DoNotOptimize(target.data);
    }
}

BENCHMARK(BM_OpenCVResize)
    ->ArgsProduct({{cv::INTER_CUBIC, cv::INTER_LANCZOS4}, {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_OpenCVRotate)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

#endif

} // namespace
