#pragma once
// Wavelet Sharpen: the image plus the detail layers of WaveletLayers.h weighted by five weights,
// one per layer: result = S0 + ((k1 - 1)·D1 + … + (k5 - 1)·D5) / 5, the sum in single precision in
// layer order, a layer whose weight is 1 left out. All weights 1 give the image itself, exactly;
// each step of a weight adds a fifth of its layer, as a weight of 6 adds the layer once more.
// Colour images change their luminance only: the luminance's addition goes to red, green and blue
// alike (YUV.h: Y of 1 is white), so their hue stays the image's own.
//
// The worker keeps grey results within the image's DataMin … DataMax (NaN samples stay NaN);
// colour results are clamped by the write-back. The preview shows grey results over the image's
// display range.
#include "WaveletLayers.h"
#include "adjust/PlaneProcess.h"

#include <array>
#include <memory>

namespace qv {

struct TWaveletParams {
    // k1 … k5: the track bars' positions, 1 … 500.
    std::array<float, WaveletLevels> Weights{1, 1, 1, 1, 1};
    // The decomposition of the image the dialog opened on; read, never written.
    std::shared_ptr<const TWaveletLayers> Layers;
    bool operator==(const TWaveletParams&) const = default;
};

// Row y of the result from row y of the image the layers were made from (in: Width floats, grey,
// or 3 x Width, red, green, blue) into out, which may be in.
void WaveletSharpenRow(const TWaveletLayers& layers, const std::array<float, WaveletLevels>& k,
                       int y, const float* in, float* out);

// The computation as the processing framework runs it (rows in place, from the image's own
// samples); null without layers.
std::unique_ptr<TPlaneProcess> MakeWaveletProcess(const TWaveletParams& params,
                                                  const TImageFacts& facts);

// The whole image into the planes (exactly one, by the facts' kind, of the layers' size), rows on
// the program's threads, as the worker computes it. False when cancelled.
bool RunWaveletSharpen(const TWaveletParams& params, const TImageFacts& facts, TPlanes planes,
                       const TProgress& progress);

// The memory of a whole run from the image: the layers decomposed from it and the planes.
std::size_t WaveletNeed(const TImageFacts& facts);

} // namespace qv
