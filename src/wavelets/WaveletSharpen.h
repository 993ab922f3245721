#pragma once
// Wavelet Sharpen: the detail layers of WaveletLayers.h recombined with five weights, one per
// layer: result = ((k1·D1 + S1) + (k2·D2 + S1) + … + (k5·D5 + S1)) / 5, each product and sum
// rounded to single precision as it is formed. The base is the first level S1, so all weights 1
// give S1 + (S0 - S5)/5, not the image. Colour images recombine their luminance; U and V are
// those of S1, and the pixel goes back to red, green and blue (YUV.h).
//
// The worker keeps grey results within the image's DataMin … DataMax (then at least 0); colour
// results are clamped by the write-back. The preview shows grey results over the image's display
// range.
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

// Row y of the result: Width floats (grey) or 3 x Width (red, green, blue) into out.
void WaveletSharpenRow(const TWaveletLayers& layers, const std::array<float, WaveletLevels>& k,
                       int y, float* out);

// The computation as the processing framework runs it (rows in place; the planes' own samples
// are not read); null without layers.
std::unique_ptr<TPlaneProcess> MakeWaveletProcess(const TWaveletParams& params,
                                                  const TImageFacts& facts);

// The whole image into the planes (exactly one, by the facts' kind, of the layers' size), rows on
// the program's threads, as the worker computes it. False when cancelled.
bool RunWaveletSharpen(const TWaveletParams& params, const TImageFacts& facts, TPlanes planes,
                       const TProgress& progress);

// The memory of a whole run from the image: the layers decomposed from it and the planes.
std::size_t WaveletNeed(const TImageFacts& facts);

} // namespace qv
