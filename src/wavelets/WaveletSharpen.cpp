#include "WaveletSharpen.h"

#include "adjust/CommandRun.h"
#include "core/YUV.h"

#include <algorithm>

namespace qv {

void WaveletSharpenRow(const TWaveletLayers& layers, const std::array<float, WaveletLevels>& k,
                       int y, float* out) {
    const int c = layers.Channels();
    const std::size_t n = layers.RowFloats(), at = n * static_cast<std::size_t>(y);
    const float* s1 = layers.S(1) + at;
    const float* d[WaveletLevels];
    for (int i = 0; i < WaveletLevels; ++i)
        d[i] = layers.D(i + 1) + at;
    // Colour rows carry Y, U, V: only Y (every third sample) is recombined.
    for (std::size_t i = 0; i < n; i += c) {
        float sum = k[0] * d[0][i] + s1[i];
        for (int j = 1; j < WaveletLevels; ++j)
            sum = sum + (k[j] * d[j][i] + s1[i]);
        out[i] = sum / 5.0f;
    }
    if (c == 3) {
        for (std::size_t i = 0; i < n; i += 3) {
            out[i + 1] = s1[i + 1];
            out[i + 2] = s1[i + 2];
        }
        YUVToRGB(out, n / 3);
    }
}

namespace {

class TWaveletProcess final : public TPlaneProcess {
public:
    TWaveletProcess(const TWaveletParams& params, const TImageFacts& facts)
        : FParams(params), FFacts(facts) {}

    void GreyRow(const TDataContainer&, int y, float* out) const override {
        WaveletSharpenRow(*FParams.Layers, FParams.Weights, y, out);
    }
    void GreyFinish(float* row, int width) const override {
        for (int x = 0; x < width; ++x) {
            float v = row[x];
            v = !(v >= FFacts.DataMin) ? FFacts.DataMin : v > FFacts.DataMax ? FFacts.DataMax : v;
            row[x] = !(v >= 0) ? 0 : v;
        }
    }
    void GreyDisplay(const float* row, std::uint8_t* bgr, int width) const override {
        LinearGreyDisplay(row, bgr, width, FFacts.DisplayMin, FFacts.DisplayMax);
    }
    void ColourRow(const TDataContainerRGB&, int y, float* out) const override {
        WaveletSharpenRow(*FParams.Layers, FParams.Weights, y, out);
    }

private:
    TWaveletParams FParams;
    TImageFacts FFacts;
};

} // namespace

std::unique_ptr<TPlaneProcess> MakeWaveletProcess(const TWaveletParams& params,
                                                  const TImageFacts& facts) {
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
