// The surface plot's rebuild, the work between a change of chart type, height or colouring and the
// next frame: the selection sampled to its 128 x 128 grid, the heights and normals, and the quads
// of each chart type (the tower's 80645 quads the most). Beside it, a plain copy of as many bytes
// as the tower's arrays hold.
#include "surface/SurfaceGeometry.h"

#include "core/fimage.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <random>

namespace {

using namespace qv;

constexpr int Side = 4096;

struct TImage {
    TImage() {
        Image.AllocateGrey(Side, Side, 72, 72, 16);
        std::mt19937 random(3);
        for (int y = 0; y < Side; ++y)
            for (int x = 0; x < Side; ++x) Image.SetGrey16(x, y, random() & 0xFFFF);
    }
    TSilentSink Sink;
    TFImage Image{Sink};
};

TImage& Source() {
    static TImage image;
    return image;
}

void BM_Rebuild(benchmark::State& state) {
    TSurfaceSettings settings;
    settings.ChartType = TChartType(state.range(0));
    settings.Colouring = TColouring::Palette;
    const TSurfacePalette palette = BuildPalette(settings.Ramp);
    const TFImage& image = Source().Image;
    for (auto _ : state) {
        const TSurfaceGrid grid = SampleSelection(image, 0, 0, Side - 1, Side - 1);
        const THeightField field = *MakeHeightField(grid, settings.Height);
        TPlotGeometry g = BuildPlotGeometry(field, settings, palette);
        benchmark::DoNotOptimize(g.Surface.Vertices.data());
    }
}
BENCHMARK(BM_Rebuild)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_CopyTowerArrays(benchmark::State& state) {
    // Vertices, normals and colours of 127 x 127 x 5 quads, and the grid's vertices.
    const std::size_t floats = 127 * 127 * (3 * 5 * 12 + 12);
    std::vector<float> from(floats, 1.0f), to(floats);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), floats * sizeof(float));
        benchmark::DoNotOptimize(to.data());
    }
}
BENCHMARK(BM_CopyTowerArrays)->Unit(benchmark::kMillisecond);

} // namespace
