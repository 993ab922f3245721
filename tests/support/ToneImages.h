#pragma once
// Small images for the tone and colour commands' tests: one row of given samples in any
// processing kind, its planes, and the samples read back.
#include "adjust/PlaneProcess.h"
#include "core/ThreadHelper.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace qv::test {

inline bool IsGreyKind(TImageKind kind) {
    return kind == TImageKind::Grey16 || kind == TImageKind::Grey32;
}

// Rows of pixels: colour kinds take (r, g, b) triples, grey kinds one sample each.
inline void MakeImage(TFImage& image, TImageKind kind, int width, int height,
                      const std::vector<float>& samples) {
    const bool grey = IsGreyKind(kind);
    const int bpp = kind == TImageKind::RGB24    ? 24
                    : kind == TImageKind::RGB48  ? 48
                    : kind == TImageKind::Grey16 ? 16
                                                 : 32;
    ASSERT_EQ(grey ? image.AllocateGrey(width, height, 72, 72, bpp)
                   : image.AllocateRGB(width, height, 72, 72, bpp),
              0);
    const std::size_t per = grey ? 1 : 3;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * width + x) * per % samples.size();
            auto word = [&](std::size_t k) { return static_cast<std::uint16_t>(samples[i + k]); };
            if (kind == TImageKind::RGB24)
                image.SetPixel24(x, y, word(0) << 16 | word(1) << 8 | word(2));
            if (kind == TImageKind::RGB48) image.SetPixel48(x, y, {word(0), word(1), word(2)});
            if (kind == TImageKind::Grey16) image.SetGrey16(x, y, word(0));
            if (kind == TImageKind::Grey32) image.SetGrey32(x, y, samples[i]);
        }
    image.ComputeDisplayRange();
    image.UpdateBitmap();
}

// One row of samples: grey kinds hold each sample, colour kinds the same in red, green and blue.
inline void MakeRow(TFImage& image, TImageKind kind, const std::vector<float>& samples) {
    std::vector<float> all;
    for (float v : samples)
        all.insert(all.end(), IsGreyKind(kind) ? 1 : 3, v);
    MakeImage(image, kind, static_cast<int>(samples.size()), 1, all);
}

// The red channel (or the grey sample) of pixel x of row y.
inline float Red(const TFImage& image, int x, int y = 0) {
    switch (image.Kind()) {
    case TImageKind::RGB24:
        return image.GetPixel24(x, y).Red;
    case TImageKind::RGB48:
        return image.GetPixel48(x, y).Red;
    case TImageKind::Grey16:
        return image.GetGrey16(x, y);
    default:
        return image.GetGrey32(x, y);
    }
}

// The planes of an image, filled as a command's threads fill them.
class TImagePlanes {
public:
    explicit TImagePlanes(const TFImage& image)
        : FGrey(image.IsGrey ? std::make_unique<TDataContainer>(image.Width, image.Height)
                             : nullptr),
          FColour(image.IsGrey ? nullptr
                               : std::make_unique<TDataContainerRGB>(image.Width, image.Height)) {
        ImageToPlanes(image, FGrey.get(), FColour.get());
    }
    TPlanes Planes() const { return {FGrey.get(), FColour.get()}; }
    // Every sample, row by row (colour: red, green, blue per pixel).
    std::vector<float> Samples() const {
        const float* p = FGrey ? FGrey->Data() : FColour->Data();
        const std::size_t n =
            FGrey ? static_cast<std::size_t>(FGrey->Width()) * FGrey->Height()
                  : 3 * static_cast<std::size_t>(FColour->Width()) * FColour->Height();
        return {p, p + n};
    }
    float Red(int x, int y = 0) const {
        return FGrey ? FGrey->GetValue(x, y) : FColour->GetRGB(x, y).Red;
    }

private:
    std::unique_ptr<TDataContainer> FGrey;
    std::unique_ptr<TDataContainerRGB> FColour;
};

} // namespace qv::test
