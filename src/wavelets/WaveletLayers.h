#pragma once
// The decomposition of an image into five detail layers of growing size for wavelet sharpening:
// an iterated 3 x 3 smoothing, each level the previous one smoothed once more with the same
// kernel (6 6 6 / 6 50 6 / 6 6 6 over 98, no dilation), each detail layer the difference of two
// successive levels. With S0 the image: Sk = smooth(S(k-1)) inside the one-pixel frame and
// S(k-1) on it, Dk = S(k-1) - Sk (zero on the frame), so S0 = S5 + D1 + … + D5 up to rounding.
// Images less than 3 pixels wide or high are not smoothed.
//
// A smoothed sample is (50·centre + 6·(sum of the 8 neighbours)) / 98 in extended precision,
// rounded to single; a detail sample the single-precision difference. Colour images smooth red,
// green and blue alike, then every level and layer is converted to Y, U, V (YUV.h: no offset, so
// it applies to the layers too).
#include "core/PageBuffer.h"
#include "core/Progress.h"

#include <cstddef>

namespace qv {

constexpr int WaveletLevels = 5;

// The ten planes S1, D1, … S5, D5 of one image: one sample per pixel (grey) or three (colour).
class TWaveletLayers {
public:
    TWaveletLayers(int width, int height, int channels);

    // Memory the ten planes take.
    static std::size_t Bytes(int width, int height, int channels);
    // Counts the planes against the memory available, then allocates all ten; false, holding
    // none, when they would not fit or cannot be had.
    bool Allocate();
    bool Ok() const { return !FPlanes[0].Empty(); }

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    int Channels() const { return FChannels; }
    // Level k = 1 … 5; rows of Width x Channels floats from the top.
    float* S(int k) const { return FPlanes[2 * (k - 1)].As<float>(); }
    float* D(int k) const { return FPlanes[2 * (k - 1) + 1].As<float>(); }
    std::size_t RowFloats() const { return static_cast<std::size_t>(FWidth) * FChannels; }

private:
    int FWidth;
    int FHeight;
    int FChannels;
    TPageBuffer FPlanes[2 * WaveletLevels];
};

// Fills allocated layers from the image's samples (RowFloats() per row, Height rows: grey values,
// or red, green, blue). Progress steps once per level (the colour conversion with the last). False
// when cancelled; the layers are then incomplete.
bool DecomposeWavelets(const float* image, TWaveletLayers& layers, const TProgress& progress);

} // namespace qv
