#pragma once
// Small images made in memory for the measuring windows' tests: sample (x, y, channel) of a grey
// (16 or 32 bits) or colour (24 or 48 bits) image from a function.
#include "core/fimage.h"

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace qv::test {

using TPixelValue = std::function<double(int x, int y, int channel)>;

inline void MakeImage(TFImage& image, int width, int height, int bpp, const TPixelValue& value,
                      const std::string& fileName) {
    const bool grey = bpp == 16 || bpp == 32;
    ASSERT_EQ(grey ? image.AllocateGrey(width, height, 72, 72, bpp)
                   : image.AllocateRGB(width, height, 72, 72, bpp),
              0);
    image.FileName = fileName;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto v = [&](int c) { return static_cast<std::uint32_t>(value(x, y, c)); };
            switch (bpp) {
            case 16:
                image.SetGrey16(x, y, v(0));
                break;
            case 32:
                image.SetGrey32(x, y, static_cast<float>(value(x, y, 0)));
                break;
            case 24:
                image.SetPixel24(x, y, v(0) << 16 | v(1) << 8 | v(2));
                break;
            default:
                image.SetPixel48(x, y,
                                 {static_cast<std::uint16_t>(v(0)),
                                  static_cast<std::uint16_t>(v(1)),
                                  static_cast<std::uint16_t>(v(2))});
            }
        }
}

} // namespace qv::test
