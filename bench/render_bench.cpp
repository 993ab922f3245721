// Rendering the screen bitmap beside a plain memcpy of the same pixel bytes: the copy is the floor
// any rendering pass over the image sits on.
#include "core/PageBuffer.h"
#include "core/StarField.h"
#include "core/fimage.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include <random>

namespace {

using qv::TFImage;

struct TBenchImage {
    qv::TSilentSink Sink;
    TFImage Image{Sink};
    qv::TPageBuffer CopyTarget;

    std::size_t PixelBytes() const {
        return static_cast<std::size_t>(FreeImage_GetPitch(Image.Dib)) * Image.Height;
    }
};

// Random samples over the whole range: no help from the cache for the Grey16 table (the worst
// case; the star field below is the typical one).
void FillRandom(TBenchImage& bench) {
    std::mt19937 random(1);
    auto* bits = FreeImage_GetBits(bench.Image.Dib);
    const std::size_t bytes = bench.PixelBytes();
    for (std::size_t i = 0; i + 4 <= bytes; i += 4) {
        const std::uint32_t word = random();
        std::memcpy(bits + i, &word, 4);
    }
    bench.CopyTarget.Allocate(bytes);
    std::memset(bench.CopyTarget.Data(), 1, bytes); // touched once, as a reused block would be
}

TBenchImage& Grey16Image() {
    static const auto bench = [] {
        auto b = std::make_unique<TBenchImage>();
        b->Image.AllocateGrey(4096, 4096, 0, 0, 16);
        b->Image.DisplayMin = 1000;
        b->Image.DisplayMax = 50000;
        FillRandom(*b);
        return b;
    }();
    return *bench;
}

// A camera-like frame: sky, noise and stars, shown from the sky to the brightest star.
TBenchImage& StarFieldImage() {
    static const auto bench = [] {
        auto b = std::make_unique<TBenchImage>();
        qv::TStarFieldParams params;
        params.Width = params.Height = 4096;
        const qv::TStarField field = qv::MakeStarField(params);
        b->Image.AllocateGrey(4096, 4096, 0, 0, 16);
        for (int y = 0; y < 4096; ++y)
            std::memcpy(b->Image.Row(y), field.Pixels.data() + static_cast<std::size_t>(y) * 4096,
                        4096 * sizeof(std::uint16_t));
        b->Image.ComputeDisplayRange();
        b->CopyTarget.Allocate(b->PixelBytes());
        std::memset(b->CopyTarget.Data(), 1, b->PixelBytes());
        return b;
    }();
    return *bench;
}

TBenchImage& RGB48Image() {
    static const auto bench = [] {
        auto b = std::make_unique<TBenchImage>();
        b->Image.AllocateRGB(6000, 4000, 0, 0, 48);
        FillRandom(*b);
        return b;
    }();
    return *bench;
}

void Render(benchmark::State& state, TBenchImage& bench) {
    bench.Image.UpdateBitmap(); // sizes the screen bitmap once; later calls reuse its block
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.Image.UpdateBitmap());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bench.PixelBytes()));
}

void Copy(benchmark::State& state, TBenchImage& bench) {
    for (auto _ : state) {
        std::memcpy(bench.CopyTarget.Data(), FreeImage_GetBits(bench.Image.Dib),
                    bench.PixelBytes());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bench.PixelBytes()));
}

void BM_MemcpyGrey16_4096(benchmark::State& state) {
    Copy(state, Grey16Image());
}
void BM_UpdateBitmapGrey16_4096(benchmark::State& state) {
    Render(state, Grey16Image());
}
void BM_UpdateBitmapStarField_4096(benchmark::State& state) {
    Render(state, StarFieldImage());
}
void BM_MemcpyRGB48_6000x4000(benchmark::State& state) {
    Copy(state, RGB48Image());
}
void BM_UpdateBitmapRGB48_6000x4000(benchmark::State& state) {
    Render(state, RGB48Image());
}

BENCHMARK(BM_MemcpyGrey16_4096)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UpdateBitmapGrey16_4096)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UpdateBitmapStarField_4096)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemcpyRGB48_6000x4000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UpdateBitmapRGB48_6000x4000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    qv::KeepFreedMemory();
    FreeImage_Initialise();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FreeImage_DeInitialise();
    return 0;
}
