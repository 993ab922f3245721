// The neighbourhood filters beside their reference figures: a 5 x 5 convolution of a 4096 x 4096
// float plane (OpenCV's filter2D), the unsharp mask of a 6000 x 4000 RGB48 image (OpenCV's box
// blur of the same 16-bit image) and the DW-MTM filter of the 4096 x 4096 Grey16 star field (our
// own 5 x 5 median). OpenCV runs with two threads, as the pool has, and only where it was found.
#include "StarFrame.h"
#include "core/ParallelRows.h"
#include "filters/ConvFilter.h"
#include "filters/DWMTMFilter.h"
#include "filters/MedianFilter.h"
#include "filters/UnsharpMask.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstring>
#include <vector>
#ifdef QV_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

using namespace qv;

using bench::Frame;
using bench::Side;
using bench::TFrame;

constexpr int ColourWidth = 6000;
constexpr int ColourHeight = 4000;

// A 6000 x 4000 RGB48 picture: smooth gradients with a fine pattern, as 16-bit words and as the
// planes the command fills from them.
struct TColourFrame {
    // The size_t factor comes first, so the whole product is computed in size_t: 72,000,000 words.
    TColourFrame() : Words(std::size_t{3} * ColourWidth * ColourHeight) {
        for (int y = 0; y < ColourHeight; ++y)
            for (int x = 0; x < ColourWidth; ++x)
                for (int c = 0; c < 3; ++c) {
                    // Unsigned arithmetic gives a pattern of 0 to 4095. The gradient below it
                    // stays under 60000 by its modulo, so the sum is at most 59999 + 4095 = 64094
                    // and the cast to 16 bits loses nothing.
                    const unsigned fine = (x * 7919u + y * 104729u + c * 31u) % 4096u;
                    // Words are interleaved by pixel: x = 1, y = 1, c = 2 lands at (6000 + 1) * 3
                    // + 2 = 18005.
                    Words[(std::size_t{1} * y * ColourWidth + x) * 3 + c] = static_cast<std::uint16_t>(
                        (x * 9 + y * 5 + c * 9000) % 60000 + fine);
                }
        Facts.Width = ColourWidth;
        Facts.Height = ColourHeight;
        Facts.Kind = TImageKind::RGB48;
        // The full 16-bit scale, not the largest sample present, which cannot exceed 64094.
        Facts.DataMax = 65535;
        // Each word becomes a float of the same value, in the same interleaved order.
        std::copy(Words.begin(), Words.end(), Source.Data());
    }
    // The last factor is the size of a float: 288,000,000 bytes, the length every memcpy from
    // Source to Work uses.
    static std::size_t Bytes() { return std::size_t{3} * ColourWidth * ColourHeight * 4; }

    std::vector<std::uint16_t> Words;
    TImageFacts Facts;
    TDataContainerRGB Source{ColourWidth, ColourHeight};
    TDataContainerRGB Work{ColourWidth, ColourHeight};
};

// Built on first use, so a run filtered down to the grey benchmarks never pays for the words and
// the two colour planes.
TColourFrame& ColourFrame() {
    static TColourFrame frame;
    return frame;
}

// The star frame's samples are held as floats already; only the kind changes, so the convolution
// is told it has a float image with the same data range.
TImageFacts FloatFacts() {
    TImageFacts facts = Frame().Facts;
    facts.Kind = TImageKind::Grey32;
    return facts;
}

void BM_Convolution5x5Float(benchmark::State& state) {
    TFrame& f = Frame();
    const TConvolutionParams params{BuiltInKernels()[3].Weights}; // Blur - Strong: all 25 weights
    for (auto _ : state) {
        state.PauseTiming();
        // The filter works on the plane it is given, so the samples are put back before each run,
        // outside the timing. Without this, every run after the first would filter an already
        // filtered plane.
        std::memcpy(f.Work.Data(), f.Source.Data(), TFrame::Bytes());
        state.ResumeTiming();
        if (!RunConvolution(params, FloatFacts(), &f.Work, nullptr, TProgress()))
            state.SkipWithError("run failed");
    }
}

void BM_UnsharpRGB48(benchmark::State& state) {
    TColourFrame& f = ColourFrame();
    // The first parameter takes the values 1, 5 and 20, the same arguments as the OpenCV box blur
    // below, so the figures pair up line by line.
    const TUnsharpParams params{static_cast<float>(state.range(0)), 3};
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(f.Work.Data(), f.Source.Data(), TColourFrame::Bytes());
        state.ResumeTiming();
        // A colour image goes in the second plane pointer and leaves the grey one null; the grey
        // benchmarks do the reverse.
        if (!RunUnsharpMask(params, f.Facts, nullptr, &f.Work, TProgress()))
            state.SkipWithError("run failed");
    }
}

void BM_DWMTM16(benchmark::State& state) {
    TFrame& f = Frame();
    const TDWMTMParams params{static_cast<float>(state.range(0)), 1};
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(f.Work.Data(), f.Source.Data(), TFrame::Bytes());
        state.ResumeTiming();
        if (!RunDWMTM(params, f.Facts, &f.Work, nullptr, TProgress()))
            state.SkipWithError("run failed");
    }
}

// Same frame, same refill and same facts as BM_DWMTM16, so the two times can be divided directly.
void BM_Median5x5(benchmark::State& state) {
    TFrame& f = Frame();
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(f.Work.Data(), f.Source.Data(), TFrame::Bytes());
        state.ResumeTiming();
        if (!RunMedianFilter({0, 5}, f.Facts, &f.Work, nullptr, TProgress()))
            state.SkipWithError("run failed");
    }
}

// The argument stands without parentheses on purpose: BENCHMARK expands to a declaration, and the
// chained calls continue its initialiser.
#define QV_TIMED(b) b->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()

QV_TIMED(BENCHMARK(BM_Convolution5x5Float));
QV_TIMED(BENCHMARK(BM_UnsharpRGB48)->Arg(1)->Arg(5)->Arg(20));
QV_TIMED(BENCHMARK(BM_DWMTM16)->Arg(30));
QV_TIMED(BENCHMARK(BM_Median5x5));

#ifdef QV_HAVE_OPENCV
void BM_OpenCVFilter2DFloat(benchmark::State& state) {
    TFrame& f = Frame();
    cv::setNumThreads(HardwareThreads());
    // This Mat only wraps the frame's samples, without a copy. The source is read and never
    // written, so the loop needs no refill.
    const cv::Mat source(Side, Side, CV_32F, f.Source.Data());
    cv::Mat target(Side, Side, CV_32F);
    // Writing the target once brings in its pages before the timing starts.
    target.setTo(0);
    cv::Mat kernel(5, 5, CV_32F);
    std::copy(BuiltInKernels()[3].Weights.begin(), BuiltInKernels()[3].Weights.end(),
              kernel.ptr<float>());
    // filter2D applies the weights as they are and does not normalise them, so they are scaled
    // here, once.
    kernel /= 31;
    for (auto _ : state) {
        // An anchor of (-1, -1) means the kernel's centre; BORDER_REPLICATE repeats the edge
        // samples outwards.
        cv::filter2D(source, target, CV_32F, kernel, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
        benchmark::ClobberMemory();
    }
}

// Argument: the radius; the box is 2r + 1 wide.
void BM_OpenCVBoxBlurRGB48(benchmark::State& state) {
    TColourFrame& f = ColourFrame();
    cv::setNumThreads(HardwareThreads());
    // Radii 1, 5 and 20 give boxes 3, 11 and 41 wide.
    const int n = 2 * static_cast<int>(state.range(0)) + 1;
    // Three interleaved 16-bit channels, the layout of Words, so again no copy is made.
    const cv::Mat source(ColourHeight, ColourWidth, CV_16UC3, f.Words.data());
    cv::Mat target(ColourHeight, ColourWidth, CV_16UC3);
    target.setTo(0);
    for (auto _ : state) {
        cv::blur(source, target, cv::Size(n, n), cv::Point(-1, -1), cv::BORDER_REPLICATE);
        benchmark::ClobberMemory();
    }
}

QV_TIMED(BENCHMARK(BM_OpenCVFilter2DFloat));
QV_TIMED(BENCHMARK(BM_OpenCVBoxBlurRGB48)->Arg(1)->Arg(5)->Arg(20));
#endif

} // namespace
