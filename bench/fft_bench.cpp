// The 2-D transform: forward plus inverse of a 4096 x 4096 plane (and other sizes), ours with
// each instruction set this processor runs, beside FFTW's single-precision complex transform
// planned with FFTW_MEASURE on two threads, where FFTW was found. The planes are kept from run to
// run, so no figure includes fresh pages.
#include "fourier/FFT.h"
#include "fourier/FFTKernels.h"

#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <random>
#ifdef QV_HAVE_FFTW
#include <fftw3.h>
#endif

namespace {

using namespace qv;

// One plane per size, filled with noise once.
TDataContainer& PlaneOf(int w, int h) {
    static std::map<std::pair<int, int>, std::unique_ptr<TDataContainer>> planes;
    auto& plane = planes[{w, h}];
    if (!plane) {
        plane = std::make_unique<TDataContainer>(w, h);
        std::mt19937 random(1);
        std::uniform_real_distribution<float> value(0.0f, 65535.0f);
        for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h; ++i)
            plane->Data()[i] = value(random);
        ForwardFFT2D(*plane); // touches the spectrum's pages
    }
    return *plane;
}

void RunRoundTrip(benchmark::State& state, const TFFTKernels& kernels) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    TDataContainer& plane = PlaneOf(w, h);
    for (auto _ : state) {
        if (!FFT2DWith(kernels, plane, TFFTDirection::Forward, TProgress()) ||
            !FFT2DWith(kernels, plane, TFFTDirection::Inverse, TProgress()))
            state.SkipWithError("transform failed");
        benchmark::ClobberMemory();
    }
}

void BM_FFTRoundTrip(benchmark::State& state) {
    RunRoundTrip(state, BestFFTKernels());
}

void BM_FFTRoundTripAvx2(benchmark::State& state) {
    if (!Avx2FFTKernels()) return state.SkipWithError("no AVX2");
    RunRoundTrip(state, *Avx2FFTKernels());
}

void BM_FFTRoundTripBaseline(benchmark::State& state) {
    RunRoundTrip(state, BaselineFFTKernels());
}

void BM_FFTForward(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    TDataContainer& plane = PlaneOf(w, h);
    for (auto _ : state) {
        if (!ForwardFFT2D(plane)) state.SkipWithError("transform failed");
        benchmark::ClobberMemory();
    }
}

// Sizes (width, height), timed on the wall clock with the CPU time of the whole process beside.
void Sizes(benchmark::internal::Benchmark* b) {
    b->Args({4096, 4096})->Args({1024, 1024})->Args({8192, 4096});
    b->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
}

void Size4096(benchmark::internal::Benchmark* b) {
    b->Args({4096, 4096})->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
}

BENCHMARK(BM_FFTRoundTrip)->Apply(Sizes);
BENCHMARK(BM_FFTRoundTripAvx2)->Apply(Size4096);
BENCHMARK(BM_FFTRoundTripBaseline)->Apply(Size4096);
BENCHMARK(BM_FFTForward)->Apply(Size4096);

#ifdef QV_HAVE_FFTW
// FFTW's complex transform in place, forward then backward, planned once per size.
struct TFFTWPlans {
    fftwf_complex* Data = nullptr;
    fftwf_plan Forward = nullptr;
    fftwf_plan Backward = nullptr;
};

TFFTWPlans& FFTWPlansOf(int w, int h) {
    static std::map<std::pair<int, int>, TFFTWPlans> plans;
    TFFTWPlans& p = plans[{w, h}];
    if (!p.Data) {
        static const bool threads = [] {
            fftwf_init_threads();
            return true;
        }();
        (void)threads;
        fftwf_plan_with_nthreads(2);
        const std::size_t n = static_cast<std::size_t>(w) * h;
        p.Data = fftwf_alloc_complex(n);
        p.Forward = fftwf_plan_dft_2d(h, w, p.Data, p.Data, FFTW_FORWARD, FFTW_MEASURE);
        p.Backward = fftwf_plan_dft_2d(h, w, p.Data, p.Data, FFTW_BACKWARD, FFTW_MEASURE);
        std::mt19937 random(1);
        std::uniform_real_distribution<float> value(0.0f, 65535.0f);
        for (std::size_t i = 0; i < n; ++i) {
            p.Data[i][0] = value(random);
            p.Data[i][1] = 0;
        }
    }
    return p;
}

void BM_FFTWRoundTrip(benchmark::State& state) {
    TFFTWPlans& p = FFTWPlansOf(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        fftwf_execute(p.Forward);
        fftwf_execute(p.Backward);
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_FFTWRoundTrip)->Apply(Sizes);
#endif

} // namespace
