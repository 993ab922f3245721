// The Gamma worker and one preview pass, each beside a plain copy of the same planes: the copy is
// the floor any pass over the planes sits on.
#include "AdjustBench.h"
#include "adjust/Gamma.h"
#include "core/StarField.h"

#include <cstring>

namespace {

using namespace qv;

using namespace qv::bench;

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
    static auto grey = MakeRandomBench(TImageKind::Grey16);
    static auto colour = MakeRandomBench(TImageKind::RGB48);
    static auto stars = MakeStarBench();
    if (which == 0) return *stars;
    return which == static_cast<int>(TImageKind::Grey16) ? *grey : *colour;
}

void BM_PlaneCopy(benchmark::State& state) {
    PlaneCopy<TGammaThread>(state, Bench(static_cast<int>(state.range(0))));
}

void BM_GammaWorker(benchmark::State& state) {
    RunWorker<TGammaThread>(state, Bench(static_cast<int>(state.range(0))), TGammaParams{2.2f});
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

constexpr int Grey16 = Grey16Arg;
constexpr int RGB48 = RGB48Arg;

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


