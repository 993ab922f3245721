// The Gamma worker and one preview pass, each beside a plain copy of the same planes: the copy is
// the floor any pass over the planes sits on.
#include "adjust/GammaThread.h"
#include "core/StarField.h"
#include "core/ThreadHelper.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include <random>

namespace {

using namespace qv;

struct TBench {
    TSilentSink Sink;
    TFImage Image{Sink};
    TDispatcher Dispatcher;
    TEvent Event;
};

std::unique_ptr<TBench> MakeBench(TImageKind kind) {
    auto b = std::make_unique<TBench>();
    const bool grey = kind == TImageKind::Grey16;
    const int w = grey ? 4096 : 6000, h = grey ? 4096 : 4000;
    if (grey)
        b->Image.AllocateGrey(w, h, 72, 72, 16);
    else
        b->Image.AllocateRGB(w, h, 72, 72, 48);
    std::mt19937 random(3);
    const int words = grey ? w : 3 * w;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint16_t*>(b->Image.Row(y));
        for (int i = 0; i < words; ++i)
            row[i] = static_cast<std::uint16_t>(random());
    }
    b->Image.ComputeDisplayRange();
    b->Image.UpdateBitmap();
    return b;
}

// A camera-like 4096 x 4096 frame: sky, noise and stars (the typical case beside the random one).
std::unique_ptr<TBench> MakeStarBench() {
    auto b = std::make_unique<TBench>();
    TStarFieldParams params;
    params.Width = params.Height = 4096;
    const TStarField field = MakeStarField(params);
    b->Image.AllocateGrey(4096, 4096, 72, 72, 16);
    for (int y = 0; y < 4096; ++y)
        std::memcpy(b->Image.Row(y), field.Pixels.data() + static_cast<std::size_t>(y) * 4096,
                    4096 * sizeof(std::uint16_t));
    b->Image.ComputeDisplayRange();
    b->Image.UpdateBitmap();
    return b;
}

// Argument 0: the star field; otherwise the kind, with random samples.
TBench& Bench(int which) {
    static auto grey = MakeBench(TImageKind::Grey16);
    static auto colour = MakeBench(TImageKind::RGB48);
    static auto stars = MakeStarBench();
    if (which == 0) return *stars;
    return which == static_cast<int>(TImageKind::Grey16) ? *grey : *colour;
}

std::size_t PlaneBytes(const TImageFacts& f) {
    return static_cast<std::size_t>(f.Width) * f.Height * sizeof(float) * (f.IsGrey() ? 1 : 3);
}

float* PlaneData(const TAdjustThreadBase& t) {
    return t.Plane() ? t.Plane()->Data() : t.PlanesRGB()->Data();
}

void BM_PlaneCopy(benchmark::State& state) {
    TBench& b = Bench(static_cast<int>(state.range(0)));
    const TImageFacts facts = FactsOf(b.Image);
    TGammaThread source(facts, b.Dispatcher, 0, b.Event, TProgressRule::RowsDone, 2);
    TGammaThread target(facts, b.Dispatcher, 0, b.Event, TProgressRule::RowsDone, 2);
    ImageToPlanes(b.Image, source.Plane(), source.PlanesRGB());
    std::memset(PlaneData(target), 0, PlaneBytes(facts)); // touched once, as reused planes are
    for (auto _ : state) {
        std::memcpy(PlaneData(target), PlaneData(source), PlaneBytes(facts));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(PlaneBytes(facts)));
}

void BM_GammaWorker(benchmark::State& state) {
    TBench& b = Bench(static_cast<int>(state.range(0)));
    const TImageFacts facts = FactsOf(b.Image);
    for (auto _ : state) {
        state.PauseTiming();
        b.Event.Reset();
        TGammaThread worker(facts, b.Dispatcher, 0, b.Event, TProgressRule::RowsDone, 2);
        worker.SetParams({2.2f});
        ImageToPlanes(b.Image, worker.Plane(), worker.PlanesRGB());
        bool ready = false;
        b.Dispatcher.SetHandler([&](int m, std::uintptr_t) { ready |= m == WM_RESULTREADY; });
        state.ResumeTiming();
        worker.Resume();
        b.Dispatcher.WaitUntil([&] { return ready; });
        state.PauseTiming();
        b.Event.Set();
        worker.Join();
        b.Dispatcher.RunPending();
        state.ResumeTiming();
    }
}

void BM_GammaPreviewPass(benchmark::State& state) {
    TBench& b = Bench(static_cast<int>(state.range(0)));
    const TImageFacts facts = FactsOf(b.Image);
    b.Event.Reset();
    TGammaPreviewThread preview(facts, b.Dispatcher, 0, b.Event, b.Image.ScreenBitmap);
    ImageToPlanes(b.Image, preview.Plane(), preview.PlanesRGB());
    b.Dispatcher.SetHandler([&](int m, std::uintptr_t) {
        if (m == WM_PREVIEWDONE) b.Event.Reset();
    });
    preview.Resume();
    float gamma = 0.5f;
    for (auto _ : state) {
        const int passes = preview.PassesCompleted();
        gamma += 0.1f;
        preview.SetParams({gamma});
        preview.RestartRequested.store(true);
        b.Event.Set();
        b.Dispatcher.WaitUntil([&] { return preview.PassesCompleted() > passes; });
    }
    preview.Terminate();
    b.Event.Set();
    b.Dispatcher.WaitUntil([&] { return preview.Finished(); });
    preview.Join();
}

// What each pass costs before its first row: the process and the tabulated levels.
void BM_GammaPassTables(benchmark::State& state) {
    const TImageFacts facts = FactsOf(Bench(static_cast<int>(state.range(0))).Image);
    float gamma = 0.5f;
    for (auto _ : state) {
        gamma += 0.1f;
        const auto process = MakeGammaProcess({gamma}, facts);
        benchmark::DoNotOptimize(TabulatePoint(*process, facts));
    }
}

constexpr int Grey16 = static_cast<int>(TImageKind::Grey16);
constexpr int RGB48 = static_cast<int>(TImageKind::RGB48);

BENCHMARK(BM_PlaneCopy)
    ->Arg(0)
    ->Arg(Grey16)
    ->Arg(RGB48)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_GammaWorker)
    ->Arg(0)
    ->Arg(Grey16)
    ->Arg(RGB48)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_GammaPassTables)
    ->Arg(Grey16)
    ->Arg(RGB48)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_GammaPreviewPass)
    ->Arg(0)
    ->Arg(Grey16)
    ->Arg(RGB48)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
