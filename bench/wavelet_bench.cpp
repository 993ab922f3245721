// Wavelet layers of the camera-like 4096 x 4096 star field: the five-level decomposition into
// layers kept from run to run, beside a plain copy of the image into each of the same ten planes
// (the least any decomposition must write), and the recombination of sharpening; the frequency
// filters' whole runs on the same frame.
#include "StarFrame.h"
#include "filters/FFTFilter.h"
#include "filters/HomFilter.h"
#include "wavelets/WaveletSharpen.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>

namespace {

using namespace qv;

using bench::Frame;
using bench::Side;
using bench::TFrame;

std::shared_ptr<TWaveletLayers> Layers() {
    static std::shared_ptr<TWaveletLayers> layers = [] {
        auto l = std::make_shared<TWaveletLayers>(Side, Side, 1);
        if (!l->Allocate() || !DecomposeWavelets(Frame().Source.Data(), *l, TProgress())) l.reset();
        return l;
    }();
    return layers;
}

void BM_WaveletDecompose(benchmark::State& state) {
    const auto layers = Layers();
    if (!layers) return state.SkipWithError("no memory for the layers");
    for (auto _ : state) {
        DecomposeWavelets(Frame().Source.Data(), *layers, TProgress());
        benchmark::ClobberMemory();
    }
}

void BM_CopyTenPlanes(benchmark::State& state) {
    const auto layers = Layers();
    if (!layers) return state.SkipWithError("no memory for the layers");
    for (auto _ : state) {
        for (int k = 1; k <= WaveletLevels; ++k) {
            std::memcpy(layers->S(k), Frame().Source.Data(), TFrame::Bytes());
            std::memcpy(layers->D(k), Frame().Source.Data(), TFrame::Bytes());
        }
        benchmark::ClobberMemory();
    }
}

void BM_WaveletSharpen(benchmark::State& state) {
    TWaveletParams params;
    params.Weights = {40, 10, 1, 1, 1};
    params.Layers = Layers();
    if (!params.Layers) return state.SkipWithError("no memory for the layers");
    for (auto _ : state)
        RunWaveletSharpen(params, Frame().Facts, {&Frame().Work, nullptr}, TProgress());
}

// Argument: the FFT filter's kind; the homomorphic filter's run beside.
void BM_FFTFilterRun(benchmark::State& state) {
    TFrame& f = Frame();
    TFFTFilterParams params;
    params.Kind = static_cast<int>(state.range(0));
    params.Order = 2;
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(f.Work.Data(), f.Source.Data(), TFrame::Bytes());
        state.ResumeTiming();
        if (!RunFFTFilter(params, f.Facts, {&f.Work, nullptr}, TProgress()))
            state.SkipWithError("run failed");
    }
}

void BM_HomFilterRun(benchmark::State& state) {
    TFrame& f = Frame();
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(f.Work.Data(), f.Source.Data(), TFrame::Bytes());
        state.ResumeTiming();
        if (!RunHomFilter(THomFilterParams{}, f.Facts, {&f.Work, nullptr}, TProgress()))
            state.SkipWithError("run failed");
    }
}

void Timing(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
}

BENCHMARK(BM_WaveletDecompose)->Apply(Timing);
BENCHMARK(BM_CopyTenPlanes)->Apply(Timing);
BENCHMARK(BM_WaveletSharpen)->Apply(Timing);
BENCHMARK(BM_FFTFilterRun)->Arg(IdealLowpass)->Arg(ButterworthHighpass)->Apply(Timing);
BENCHMARK(BM_HomFilterRun)->Apply(Timing);

} // namespace
