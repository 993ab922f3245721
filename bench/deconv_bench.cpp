// Deconvolution on a synthetic star field: Lucy-Richardson over a 1024 x 1024 image (its plane
// is 1024 x 1024) for 20 iterations, as the OK of the dialog runs it; one iteration of each
// method on the dialog's 256 x 256 preview block; and the PSF plane at 1024 x 1024.
#include "deconv/Deconvolution.h"
#include "deconv/SpectrumProduct.h"
#include "fourier/FFT.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>

namespace {

using namespace qv;

// Stars of a few pixels on a sky of 800 with a little noise, blurred as seeing would.
std::unique_ptr<TDataContainer> StarField(int side) {
    auto plane = std::make_unique<TDataContainer>(side, side);
    unsigned v = 12345;
    // The samples come from a 32-bit linear congruential generator with a fixed start, so every
    // run builds the same field. The top 6 bits of v give noise of 0 to 63, which puts the sky at
    // 800 to 863.
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            v = v * 1664525u + 1013904223u;
            plane->SetValue(x, y, 800 + static_cast<float>(v >> 26));
        }
    // One star per 2000 pixels, rounded down: 524 stars at side 1024, 32 at side 256.
    for (int s = 0; s < side * side / 2000; ++s) {
        v = v * 1664525u + 1013904223u;
        const int cx = static_cast<int>(v % side), cy = static_cast<int>((v >> 12) % side);
        // The top 12 bits of v give 0 to 4095, so peaks lie between 500 and 4595 above the sky.
        const float peak = 500 + static_cast<float>(v >> 20);
        for (int dy = -6; dy <= 6; ++dy)
            for (int dx = -6; dx <= 6; ++dx) {
                // Stars near an edge wrap round to the opposite one, as the periodic transform
                // sees the plane. Adding side first keeps the left operand of % from going
                // negative: at side 1024, cx = 2 and dx = -6 give 1020.
                const int x = (cx + dx + side) % side, y = (cy + dy + side) % side;
                plane->SetValue(
                    x, y, plane->GetValue(x, y) + peak * std::exp(-(dx * dx + dy * dy) / 4.5f));
            }
    }
    return plane;
}

void Copy(const TDataContainer& from, TDataContainer& to) {
    // The count comes from the source alone, so the target must be at least as large.
    std::copy_n(from.Data(), static_cast<std::size_t>(from.Width()) * from.Height(), to.Data());
}

// The field and the PSF plane are made once, before the timing. The observed plane is refilled
// from the field before each run, with the clock stopped, so that no run starts from the result of
// the one before.
void Run(benchmark::State& state, TDeconvMethod method, int side, int iterations) {
    const auto source = StarField(side);
    TDataContainer observed(side, side);
    TDeconvParams params;
    params.PSF = {TPSFKind::Gaussian, 1.5f};
    params.Iterations = iterations;
    const auto psf = MakePSFPlane(params.PSF, side, side);
    for (auto _ : state) {
        state.PauseTiming();
        Copy(*source, observed);
        state.ResumeTiming();
        // SkipWithError only marks the state and does not leave a range-for loop, hence the
        // return.
        if (!RunMethod(method, params, observed, *psf, TProgress()))
            return state.SkipWithError("the run failed");
    }
}

void BM_LucyRichardson1024x20(benchmark::State& state) {
    Run(state, TDeconvMethod::LucyRichardson, 1024, 20);
}
void BM_PreviewIterationLucyRichardson(benchmark::State& state) {
    Run(state, TDeconvMethod::LucyRichardson, 256, 1);
}
void BM_PreviewIterationVanCittert(benchmark::State& state) {
    Run(state, TDeconvMethod::VanCittert, 256, 1);
}
void BM_PreviewIterationMaxEntropy(benchmark::State& state) {
    Run(state, TDeconvMethod::MaximumEntropy, 256, 1);
}
// The floor under Lucy-Richardson: its 40 transforms of the 1024 x 1024 plane, and its 40 spectrum
// products.
void BM_Transforms1024x40(benchmark::State& state) {
    const auto plane = StarField(1024);
    for (auto _ : state)
        for (int i = 0; i < 20; ++i) {
            // Twenty forward and inverse pairs make the 40 transforms. The plane is not refilled
            // between pairs.
            ForwardFFT2D(*plane);
            InverseFFT2D(*plane);
        }
}
void BM_SpectrumProducts1024x40(benchmark::State& state) {
    const auto plane = StarField(1024);
    const auto psf = MakePSFPlane({TPSFKind::Gaussian, 1.5f}, 1024, 1024);
    // Both spectra are made outside the timing; the loop then times products alone, with the flag
    // false and true in turn, 20 times each.
    ForwardFFT2D(*plane);
    ForwardFFT2D(*psf);
    for (auto _ : state)
        for (int i = 0; i < 40; ++i)
            MultiplySpectra(*plane, *psf, i % 2 == 1, *plane);
}

// The whole call is timed, whatever memory it takes included.
void BM_GaussianPSF1024(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(MakePSFPlane({TPSFKind::Gaussian, 1.5f}, 1024, 1024));
}
void BM_MoffatPSF1024(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(MakePSFPlane({TPSFKind::Moffat, 3, 2.5f}, 1024, 1024));
}

BENCHMARK(BM_LucyRichardson1024x20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_Transforms1024x40)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_SpectrumProducts1024x40)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_PreviewIterationLucyRichardson)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
// Without MeasureProcessCPUTime the CPU column covers only the benchmark's own thread, so the wall
// time is the figure to read here.
BENCHMARK(BM_PreviewIterationVanCittert)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PreviewIterationMaxEntropy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GaussianPSF1024)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MoffatPSF1024)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
