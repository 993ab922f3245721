// The Levels worker beside a plain copy of the same planes, on the random 6000 x 4000 RGB48 and
// 4096 x 4096 Grey16 images.
#include "AdjustBench.h"
#include "adjust/Levels.h"

namespace {

using namespace qv;
using namespace qv::bench;

TBench& Bench(int kind) {
    static auto grey = MakeRandomBench(TImageKind::Grey16);
    static auto colour = MakeRandomBench(TImageKind::RGB48);
    return kind == Grey16Arg ? *grey : *colour;
}

void BM_PlaneCopy(benchmark::State& state) {
    PlaneCopy<TLevelsThread>(state, Bench(static_cast<int>(state.range(0))));
}

// Argument 1: the channel (colour only; 0 maps all three through one table).
void BM_LevelsWorker(benchmark::State& state) {
    const auto channel = static_cast<std::uint8_t>(state.range(1));
    RunWorker<TLevelsThread>(state, Bench(static_cast<int>(state.range(0))),
                             TLevelsParams{1000, 60000, 500, 65000, channel});
}

BENCHMARK(BM_PlaneCopy)
    ->Arg(Grey16Arg)
    ->Arg(RGB48Arg)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_LevelsWorker)
    ->Args({Grey16Arg, 0})
    ->Args({RGB48Arg, 0})
    ->Args({RGB48Arg, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
