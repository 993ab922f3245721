// Curves, hue/saturation/lightness and colour balance over whole images, beside a plain copy of
// the same planes: through the public entry points (results into new planes, so a cancel keeps
// the old ones) and through the dialogs' workers (in place on the worker's own planes).
#include "AdjustBench.h"
#include "tone/ColBalance.h"
#include "tone/Curves.h"
#include "tone/HSI.h"
#include "tone/HSIKernels.h"

#include <random>
#include <vector>

namespace {

using namespace qv;
using namespace qv::bench;

TBench& Bench(int kind) {
    static auto grey = MakeRandomBench(TImageKind::Grey16);
    static auto colour = MakeRandomBench(TImageKind::RGB48);
    return kind == Grey16Arg ? *grey : *colour;
}

// An S-shaped curve with a node in each quarter.
TCurvesParams SCurve() {
    const TCurve c{{0, 0}, {64, 40}, {128, 128}, {192, 215}, {255, 255}};
    return {{c, c, c}};
}

void BM_PlaneCopy(benchmark::State& state) {
    PlaneCopy<TCurvesThread>(state, Bench(static_cast<int>(state.range(0))));
}

void BM_CurvesRun(benchmark::State& state) {
    EntryPoint(state, Bench(static_cast<int>(state.range(0))),
               [](auto& f, auto p, auto& g) { return RunCurves(SCurve(), f, p, g); });
}
void BM_HSIRun(benchmark::State& state) {
    EntryPoint(state, Bench(RGB48Arg), [](auto& f, auto p, auto& g) {
        return RunHSI({30, 20, -10}, f, p, g);
    });
}
void BM_ColBalanceRun(benchmark::State& state) {
    EntryPoint(state, Bench(RGB48Arg), [](auto& f, auto p, auto& g) {
        return RunColBalance({10, -20, 30}, f, p, g);
    });
}

void BM_CurvesWorker(benchmark::State& state) {
    RunWorker<TCurvesThread>(state, Bench(static_cast<int>(state.range(0))), SCurve());
}
void BM_HSIWorker(benchmark::State& state) {
    RunWorker<THSIThread>(state, Bench(RGB48Arg), THSIParams{30, 20, -10});
}
void BM_ColBalanceWorker(benchmark::State& state) {
    RunWorker<TColBalanceThread>(state, Bench(RGB48Arg), TColBalanceParams{10, -20, 30});
}

// One 6000-pixel row of random 16-bit pixels through each hue/saturation/lightness kernel this
// processor runs (argument: 0 baseline, 1 AVX2, 2 AVX-512), one thread; a kernel the processor
// lacks is skipped.
void BM_HSIRow(benchmark::State& state) {
    const THSIRow rows[] = {BaselineHSIRow(), Avx2HSIRow(), Avx512HSIRow()};
    const THSIRow row = rows[state.range(0)];
    if (!row) {
        state.SkipWithError("not on this processor");
        return;
    }
    constexpr int Pixels = 6000;
    std::mt19937 random(3);
    std::vector<float> in(3 * Pixels), out(3 * Pixels);
    for (float& v : in)
        v = static_cast<float>(random() % 65536);
    const THSIConstants k = HSIConstants({30, 20, -10}, 65535);
    for (auto _ : state) {
        row(k, in.data(), out.data(), Pixels);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * Pixels);
}

// Argument: the image's kind. Hue/saturation/lightness and colour balance are for colour images.
void Kinds(benchmark::internal::Benchmark* b, bool grey) {
    if (grey) b->Arg(Grey16Arg);
    b->Arg(RGB48Arg)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_PlaneCopy)->Apply([](auto* b) { Kinds(b, true); });
BENCHMARK(BM_CurvesRun)->Apply([](auto* b) { Kinds(b, true); });
BENCHMARK(BM_CurvesWorker)->Apply([](auto* b) { Kinds(b, true); });
BENCHMARK(BM_HSIRun)->Apply([](auto* b) { Kinds(b, false); });
BENCHMARK(BM_HSIWorker)->Apply([](auto* b) { Kinds(b, false); });
BENCHMARK(BM_HSIRow)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ColBalanceRun)->Apply([](auto* b) { Kinds(b, false); });
BENCHMARK(BM_ColBalanceWorker)->Apply([](auto* b) { Kinds(b, false); });

} // namespace
