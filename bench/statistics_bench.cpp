// The statistics of a whole 6000 x 4000 RGB48 image (the report's numbers and the colour
// histogram), each beside a plain copy of the same pixel rows.
#include "measure/Statistics.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <random>

namespace {

using namespace qv;

// A row of three 16-bit samples per pixel takes 6 * 6000 = 36000 bytes, so 4000 rows hold
// 144,000,000 bytes.
constexpr int Width = 6000, Height = 4000;

struct TImages {
    TImages() {
        Source.AllocateRGB(Width, Height, 72, 72, 48);
        Target.AllocateRGB(Width, Height, 72, 72, 48);
        // The fixed seed gives the same pixels in every run, so timings stay comparable.
        std::mt19937 random(5);
        for (int y = 0; y < Height; ++y) {
            auto* row = reinterpret_cast<std::uint16_t*>(Source.Row(y));
            for (int k = 0; k < 3 * Width; ++k) row[k] = static_cast<std::uint16_t>(random());
            std::memset(Target.Row(y), 0, 6 * Width); // touched once, as a reused image is
        }
    }
    // Declared first because members are built in this order and both images are constructed from
    // it.
    TSilentSink Sink;
    TFImage Source{Sink};
    TFImage Target{Sink};
};

TImages& Images() {
    // Built on the first call and shared afterwards; each benchmark calls this before its loop, so
    // filling the images is not timed.
    static TImages images;
    return images;
}

void BM_PixelCopy(benchmark::State& state) {
    TImages& i = Images();
    for (auto _ : state) {
        for (int y = 0; y < Height; ++y) std::memcpy(i.Target.Row(y), i.Source.Row(y), 6 * Width);
        // Makes the compiler treat the copied rows as used, so it cannot drop the copies.
        benchmark::ClobberMemory();
    }
}

void BM_AreaColourStatistics(benchmark::State& state) {
    TImages& i = Images();
    for (auto _ : state)
        benchmark::DoNotOptimize(AreaColourStatistics(WholeImage(i.Source), i.Source, i.Sink));
}

void BM_AreaColourHistogram(benchmark::State& state) {
    TImages& i = Images();
    for (auto _ : state)
        benchmark::DoNotOptimize(AreaColourHistogram(WholeImage(i.Source), i.Source, i.Sink));
}

// Wall time decides the iteration count, not the CPU time of the calling thread.
BENCHMARK(BM_PixelCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AreaColourStatistics)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AreaColourHistogram)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace


