#pragma once
// What the benchmarks of the processing commands share: big images of random samples, a plain
// copy of their planes (the floor any pass over the planes sits on) and one run of a worker.
#include "adjust/AdjustThreads.h"
#include "core/ThreadHelper.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <functional>
#include <memory>
#include <random>

namespace qv::bench {

struct TBench {
    TSilentSink Sink;
    TFImage Image{Sink};
    TDispatcher Dispatcher;
    TEvent Event;
};

// A 4096 x 4096 Grey16 image or a 6000 x 4000 RGB48 one, its samples random over the whole 16-bit
// range: the worst case for table lookups.
inline std::unique_ptr<TBench> MakeRandomBench(TImageKind kind) {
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

inline std::size_t PlaneBytes(const TImageFacts& f) {
    return static_cast<std::size_t>(f.Width) * f.Height * sizeof(float) * (f.IsGrey() ? 1 : 3);
}

inline float* PlaneData(const TAdjustThreadBase& t) {
    return t.Plane() ? t.Plane()->Data() : t.PlanesRGB()->Data();
}

// One plain copy of the image's planes per iteration, into planes touched once beforehand as a
// worker's reused planes would be. TThread is any concrete thread class: it only holds planes.
template <class TThread> void PlaneCopy(benchmark::State& state, TBench& b) {
    const TImageFacts facts = FactsOf(b.Image);
    TThread source(facts, b.Dispatcher, 0, b.Event, TProgressRule::RowsDone);
    TThread target(facts, b.Dispatcher, 0, b.Event, TProgressRule::RowsDone);
    ImageToPlanes(b.Image, source.Plane(), source.PlanesRGB());
    std::memset(PlaneData(target), 0, PlaneBytes(facts));
    for (auto _ : state) {
        std::memcpy(PlaneData(target), PlaneData(source), PlaneBytes(facts));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(PlaneBytes(facts)));
}

// Times one worker per iteration from its start to its result: planes filled beforehand, the
// done event and the thread's end outside the timing.
template <class TThread, class P>
void RunWorker(benchmark::State& state, TBench& b, const P& params) {
    const TImageFacts facts = FactsOf(b.Image);
    for (auto _ : state) {
        state.PauseTiming();
        b.Event.Reset();
        TThread worker(facts, b.Dispatcher, 0, b.Event, TProgressRule::RowsDone);
        worker.SetParams(params);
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

using TRun = std::function<bool(const TImageFacts&, TPlanes, const TProgress&)>;

// A public entry point on planes filled from the image before each run (outside the timing).
inline void EntryPoint(benchmark::State& state, TBench& b, const TRun& run) {
    const TImageFacts facts = FactsOf(b.Image);
    TDataContainer grey(facts.IsGrey() ? facts.Width : 1, facts.IsGrey() ? facts.Height : 1);
    TDataContainerRGB colour(facts.IsGrey() ? 1 : facts.Width, facts.IsGrey() ? 1 : facts.Height);
    const TPlanes planes{facts.IsGrey() ? &grey : nullptr, facts.IsGrey() ? nullptr : &colour};
    for (auto _ : state) {
        state.PauseTiming();
        ImageToPlanes(b.Image, planes.Grey, planes.Colour);
        state.ResumeTiming();
        if (!run(facts, planes, TProgress())) state.SkipWithError("the run failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(PlaneBytes(facts)));
}

constexpr int Grey16Arg = static_cast<int>(TImageKind::Grey16);
constexpr int RGB48Arg = static_cast<int>(TImageKind::RGB48);

} // namespace qv::bench
