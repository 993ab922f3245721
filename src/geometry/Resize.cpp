/*
 * Scales a grey or colour plane by describing the scaling as a grid map and leaving the
 * interpolation to the resampler. The whole-plane entry points go through the Resize template and
 * get a new plane back, while ResizeRows fills a band the caller supplies. Both paths check the
 * sizes with Fits and build the same ResizeMap, so their rows agree.
 */
#include "Resize.h"

namespace qv {

TResizeParams ResizeDefaults(const TImageFacts& facts) {
    TResizeParams p;
    p.Width = facts.Width;
    p.Height = facts.Height;
    return p;
}

namespace {

// Target sides become the map's divisors, so a 0 has to be refused before ResizeMap runs.
bool Fits(int width, int height, const TResizeParams& params) {
    return params.Width >= 1 && params.Height >= 1 && width >= 1 && height >= 1;
}

// Each axis scaled by its own factor s = target / source, pixel centre to pixel centre: target
// pixel p reads source (p + 0.5) / s - 0.5 = (source p + (source - target) / 2) / target.
TGridMap ResizeMap(int width, int height, const TResizeParams& params) {
    // Halving 4 pixels to 2 gives X0 = 1, Xx = 4 and XD = 2, so pixels 0 and 1 read 0.5 and 2.5.
    // Xy and Yx keep their 0, which selects the resampler's separable path.
    TGridMap map;
    map.X0 = 0.5 * (width - params.Width);
    map.Xx = width;
    map.XD = params.Width;
    map.Y0 = 0.5 * (height - params.Height);
    map.Yy = height;
    map.YD = params.Height;
    return map;
}

template <class TPlane>
std::unique_ptr<TPlane> Resize(const TPlane& source, const TResizeParams& params,
                               const TProgress& progress, int threads) {
    const int w = source.Width(), h = source.Height();
    if (!Fits(w, h, params)) return nullptr;
    return ResamplePlane(source, ResizeMap(w, h, params), params.Kernel, params.Width,
                         params.Height, progress, threads);
}

} // namespace

std::unique_ptr<TDataContainer> ResizeGrey(const TDataContainer& source,
                                           const TResizeParams& params, const TProgress& progress,
                                           int threads) {
    return Resize(source, params, progress, threads);
}

std::unique_ptr<TDataContainerRGB> ResizeColour(const TDataContainerRGB& source,
                                                const TResizeParams& params,
                                                const TProgress& progress, int threads) {
    return Resize(source, params, progress, threads);
}

bool ResizeRows(TPlanes source, const TResizeParams& params, const TRowBand& band,
                const TProgress& progress, int threads) {
    // The grey plane wins when it is set; otherwise Colour must not be null.
    const int w = source.Grey ? source.Grey->Width() : source.Colour->Width();
    const int h = source.Grey ? source.Grey->Height() : source.Colour->Height();
    return Fits(w, h, params) && ResampleRows(source, ResizeMap(w, h, params), params.Kernel,
                                              params.Width, band, progress, threads);
}

} // namespace qv
