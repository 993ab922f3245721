// Auto Stretch on a 6000 x 4000 Grey16 star frame (sky, noise, stars): the range as the display
// window computes it when a frame opens, beside "Min and Max", the exact scan every open already
// makes.
#include "core/StarField.h"
#include "core/fimage.h"
#include "view/AutoStretch.h"

#include <benchmark/benchmark.h>

namespace {

using namespace qv;

struct TStarImage {
    TStarImage() {
        TStarFieldParams params;
        params.Width = 6000;
        params.Height = 4000;
        const TStarField field = MakeStarField(params);
        Image.AllocateGrey(field.Width, field.Height, 72, 72, 16);
        Image.IsGrey = true;
        for (int y = 0; y < field.Height; ++y)
            for (int x = 0; x < field.Width; ++x)
                Image.SetGrey16(x, y, field.At(x, y));
    }
    TSilentSink Sink;
    TFImage Image{Sink};
};

TStarImage& Star() {
    static TStarImage star;
    return star;
}

void BM_MinAndMax(benchmark::State& state) {
    TFImage& image = Star().Image;
    for (auto _ : state) {
        image.ComputeDisplayRange();
        benchmark::DoNotOptimize(image.DataMax);
    }
}
BENCHMARK(BM_MinAndMax)->Unit(benchmark::kMillisecond);

void BM_AutoStretch(benchmark::State& state) {
    TFImage& image = Star().Image;
    image.ComputeDisplayRange();
    for (auto _ : state)
        benchmark::DoNotOptimize(AutoStretchRange(image, image.DataMin, image.DataMax));
}
BENCHMARK(BM_AutoStretch)->Unit(benchmark::kMillisecond);

} // namespace
