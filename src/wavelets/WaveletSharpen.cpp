/*
 * Adds weighted detail layers to an image a row at a time and wraps that for the processing
 * framework. Grey and colour rows go through the same function; grey alone has a finishing step
 * here that clamps. Row lengths come from the layers, not from the image, so the two must agree in
 * size and kind.
 */
#include "WaveletSharpen.h"

#include "adjust/CommandRun.h"

#include <algorithm>

namespace qv {

void WaveletSharpenRow(const TWaveletLayers& layers, const std::array<float, WaveletLevels>& k,
                       int y, const float* in, float* out) {
    const int c = layers.Channels();
    const std::size_t n = layers.RowFloats(), at = n * static_cast<std::size_t>(y);
    // Only the layers whose weight changes anything: a weight of 1 must not carry a NaN or an
    // infinity of its layer into the result.
    const float* d[WaveletLevels];
    float gain[WaveletLevels];
    int used = 0;
    for (int j = 0; j < WaveletLevels; ++j)
        if (k[j] != 1) {
            d[used] = layers.D(j + 1) + at;
            // Weights 1, 3, 1, 1, 6 leave used = 2, with D2 at gain 2 and D5 at gain 5. Where
            // those samples are 0.5 and 0.1, extra is (1 + 0.5) / 5 = 0.3.
            gain[used++] = k[j] - 1;
        }
    // Colour layers carry Y, U, V: only Y (every third sample) is added, to every channel.
    for (std::size_t i = 0; i < n; i += c) {
        float extra = 0;
        for (int j = 0; j < used; ++j)
            extra += gain[j] * d[j][i];
        extra /= 5.0f;
        // Each sample is read just before its place is written and no neighbour is needed, which
        // is what lets out be in.
        for (int ch = 0; ch < c; ++ch)
            out[i + ch] = used ? in[i + ch] + extra : in[i + ch];
    }
}

namespace {

class TWaveletProcess final : public TPlaneProcess {
public:
    TWaveletProcess(const TWaveletParams& params, const TImageFacts& facts)
        : FParams(params), FFacts(facts) {}

    void GreyRow(const TDataContainer& in, int y, float* out) const override {
        WaveletSharpenRow(*FParams.Layers, FParams.Weights, y, in.Row(y), out);
    }
    void GreyFinish(float* row, int width) const override {
        for (int x = 0; x < width; ++x) {
            const float v = row[x];
            // A NaN fails both comparisons and so passes through.
            row[x] = v < FFacts.DataMin ? FFacts.DataMin : v > FFacts.DataMax ? FFacts.DataMax : v;
        }
    }
    void GreyDisplay(const float* row, std::uint8_t* bgr, int width) const override {
        LinearGreyDisplay(row, bgr, width, FFacts.DisplayMin, FFacts.DisplayMax);
    }
    void ColourRow(const TDataContainerRGB& in, int y, float* out) const override {
        WaveletSharpenRow(*FParams.Layers, FParams.Weights, y, in.Row(y), out);
    }

private:
    // This copy shares ownership of the layers, so they live as long as the process does, even
    // after the dialog drops its own reference.
    TWaveletParams FParams;
    TImageFacts FFacts;
};

} // namespace

std::unique_ptr<TPlaneProcess> MakeWaveletProcess(const TWaveletParams& params,
                                                  const TImageFacts& facts) {
    // Layers constructed but not allocated have no planes to read, so a non-null pointer is not
    // enough.
    if (!params.Layers || !params.Layers->Ok()) return nullptr;
    return std::make_unique<TWaveletProcess>(params, facts);
}

std::size_t WaveletNeed(const TImageFacts& facts) {
    return TWaveletLayers::Bytes(facts.Width, facts.Height, facts.IsGrey() ? 1 : 3) +
           PlaneBytes(facts);
}

bool RunWaveletSharpen(const TWaveletParams& params, const TImageFacts& facts, TPlanes planes,
                       const TProgress& progress) {
    return RunCommand<TWaveletParams, MakeWaveletProcess>(params, facts, planes, progress,
                                                          TProgressRule::RowIndex);
}

} // namespace qv
