// Pixel Math and Digital Development: each worker's whole-image run beside a plain copy of the same
// planes (the floor any pass sits on); for Digital Development also its public entry point and
// its blur alone, which the development adds to.
#include "AdjustBench.h"
#include "adjust/BoxMean.h"
#include "adjust/DDP.h"
#include "adjust/PixelMath.h"

#include <vector>

namespace {

using namespace qv;
using namespace qv::bench;

using TPixelMathThread = TWorkerThreadOf<TPixelMathParams, MakePixelMathProcess>;

TBench& Bench(int kind) {
    static auto grey = MakeRandomBench(TImageKind::Grey16);
    static auto colour = MakeRandomBench(TImageKind::RGB48);
    return kind == Grey16Arg ? *grey : *colour;
}

void BM_PlaneCopy(benchmark::State& state) {
    PlaneCopy<TPixelMathThread>(state, Bench(static_cast<int>(state.range(0))));
}

// Argument 1: the operator (TPixelOperator order).
void BM_PixelMathWorker(benchmark::State& state) {
    const TPixelMathParams params{static_cast<TPixelOperator>(state.range(1)), 3.5f};
    RunWorker<TPixelMathThread>(state, Bench(static_cast<int>(state.range(0))), params);
}

// Argument 1: the edge size (0 none, 7 strong).
void BM_DDPWorker(benchmark::State& state) {
    TBench& b = Bench(static_cast<int>(state.range(0)));
    TDDPParams params = DDPDefaults(FactsOf(b.Image));
    params.EdgeSize = static_cast<int>(state.range(1));
    RunWorker<TDDPThread>(state, b, params);
}

// The public entry point, whose blur is made strip by strip beside the development.
void BM_DDPRun(benchmark::State& state) {
    TBench& b = Bench(static_cast<int>(state.range(0)));
    TDDPParams params = DDPDefaults(FactsOf(b.Image));
    params.EdgeSize = static_cast<int>(state.range(1));
    EntryPoint(state, b, [&](auto& f, auto p, auto& g) { return RunDDP(params, f, p, g); });
}

// The blur alone, into a plane of the same size reused across iterations.
void BM_DDPBlur(benchmark::State& state) {
    TBench& b = Bench(static_cast<int>(state.range(0)));
    const TImageFacts f = FactsOf(b.Image);
    TDDPThread source(f, b.Dispatcher, 0, b.Event, TProgressRule::RowsDone);
    ImageToPlanes(b.Image, source.Plane(), source.PlanesRGB());
    const int channels = f.IsGrey() ? 1 : 3;
    std::vector<float> out(PlaneBytes(f) / sizeof(float));
    for (auto _ : state) {
        BoxMean(PlaneData(source), out.data(), f.Width, f.Height, channels,
                static_cast<int>(state.range(1)), TProgress());
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_PlaneCopy)
    ->Arg(Grey16Arg)
    ->Arg(RGB48Arg)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PixelMathWorker)
    ->ArgsProduct({{Grey16Arg, RGB48Arg}, {0, 1, 2, 3, 4, 5, 6, 7, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_DDPWorker)
    ->ArgsProduct({{Grey16Arg, RGB48Arg}, {0, 7}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_DDPRun)
    ->ArgsProduct({{Grey16Arg, RGB48Arg}, {0, 7}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_DDPBlur)
    ->ArgsProduct({{Grey16Arg, RGB48Arg}, {7}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
