#include "core/ScreenRender.h"
#include "core/fimage.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace qv {
namespace {

TBGR ScreenPixel(const TFImage& image, int x, int y) {
    const std::uint8_t* p = image.ScreenBitmap.Row(y) + 3 * x;
    return {p[0], p[1], p[2]};
}

TBGR Grey(std::uint8_t v) {
    return {v, v, v};
}

// Installs a FreeImage bitmap of a type the allocators do not make.
void InstallTyped(TFImage& image, FREE_IMAGE_TYPE type, int width, int height, int bpp) {
    image.Dib = FreeImage_AllocateT(type, width, height, bpp);
    ASSERT_NE(image.Dib, nullptr);
    image.ReadInfo();
}

struct TStretchCase {
    float DisplayMin, DisplayMax;
    std::vector<std::pair<float, std::uint8_t>> Shown; // sample, grey byte
};

// 127.5 rounds to the even 128 and 0.51 to 1; 0.5 and 1.5 round to the even 0 and 2.
const TStretchCase StretchCases[] = {
    {1000,
     2000,
     {{1500, 128}, {900, 0}, {2500, 255}, {1000, 0}, {2000, 255}, {1250, 64}, {1002, 1}}},
    {2000, 1000, {{1000, 255}, {2000, 0}, {1500, 128}, {2500, 0}, {900, 255}}}, // negative
    {700, 700, {{0, 255}, {700, 255}, {65535, 255}}},                           // all white
    {0, 510, {{1, 0}, {3, 2}, {65535, 255}, {0, 0}}},
};

// The top row cycles through a case's samples column by column; the rows below stay 0, so a
// picture drawn upside down, or pixels taken from their neighbours, show.
template <class SetSample> void CheckStretch(TFImage& image, SetSample&& set) {
    for (const TStretchCase& c : StretchCases) {
        SCOPED_TRACE(::testing::Message() << c.DisplayMin << ".." << c.DisplayMax);
        image.DisplayMin = c.DisplayMin;
        image.DisplayMax = c.DisplayMax;
        const auto shownAt = [&](int x) { return c.Shown[x % c.Shown.size()]; };
        for (int y = 0; y < image.Height; ++y)
            for (int x = 0; x < image.Width; ++x)
                set(x, y, y == 0 ? shownAt(x).first : 0.0f);
        ASSERT_EQ(image.UpdateBitmap(), 0);
        const std::uint8_t below = c.DisplayMin < c.DisplayMax ? 0 : 255;
        for (int x = 0; x < image.Width; ++x) {
            EXPECT_EQ(ScreenPixel(image, x, 0), Grey(shownAt(x).second))
                << "sample " << shownAt(x).first;
            EXPECT_EQ(ScreenPixel(image, x, image.Height - 1), Grey(below));
        }
    }
}

TEST(ScreenRender, Grey16StretchesDisplayRangeOntoBlackToWhite) {
    // Rows of two blocks of 16 and a tail; a small image is stretched sample by sample, one of
    // more samples than 65536 through a table.
    for (const int height : {3, 1772}) {
        SCOPED_TRACE(height);
        TRecordingSink sink;
        TFImage image(sink);
        ASSERT_EQ(image.AllocateGrey(37, height, 0, 0, 16), 0);
        CheckStretch(image,
                     [&](int x, int y, float v) { image.SetGrey16(x, y, std::lround(v)); });
        EXPECT_EQ(image.ScreenBitmap.Width(), 37);
        EXPECT_EQ(image.ScreenBitmap.Height(), height);
    }
}

TEST(ScreenRender, Grey32StretchesEachSample) {
    TRecordingSink sink;
    TFImage image(sink);
    ASSERT_EQ(image.AllocateGrey(9, 2, 0, 0, 32), 0);
    CheckStretch(image, [&](int x, int y, float v) { image.SetGrey32(x, y, v); });

    // Samples outside any number line: NaN takes the low bound of the clamp.
    image.DisplayMin = 0;
    image.DisplayMax = 1;
    const float specials[] = {std::numeric_limits<float>::quiet_NaN(),
                              -std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::infinity(), 0.5f, -0.25f};
    const std::uint8_t shown[] = {0, 0, 255, 128, 0};
    for (int x = 0; x < 5; ++x)
        image.SetGrey32(x, 0, specials[x]);
    ASSERT_EQ(image.UpdateBitmap(), 0);
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(ScreenPixel(image, x, 0), Grey(shown[x])) << x;
}

TEST(ScreenRender, PalettisedImagesShowTheirPaletteColours) {
    for (const int bpp : {1, 4, 8}) {
        SCOPED_TRACE(bpp);
        TRecordingSink sink;
        TFImage image(sink);
        const int width = 21, height = 4; // rows end inside a byte for 1 and 4 bits
        ASSERT_EQ(image.AllocatePalettised(false, width, height, bpp, 0, 0, 0), 0);
        const int colours = 1 << bpp;
        RGBQUAD* palette = image.GetPalette();
        for (int i = 0; i < colours; ++i)
            palette[i] = {static_cast<BYTE>(i * 7), static_cast<BYTE>(255 - i), 0x40, 0};
        const auto indexAt = [&](int x, int y) { return (x * 5 + y * 3) % colours; };
        for (int y = 0; y < height; ++y) {
            std::uint8_t* row = image.Row(y);
            std::memset(row, 0, FreeImage_GetPitch(image.Dib));
            for (int x = 0; x < width; ++x) {
                const int bit = x * bpp; // the leftmost pixel sits in the high bits of a byte
                row[bit / 8] |= indexAt(x, y) << (8 - bpp - bit % 8);
            }
        }
        ASSERT_EQ(image.UpdateBitmap(), 0);
        EXPECT_EQ(image.PaletteCache, image.GetPalette());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const RGBQUAD& c = palette[indexAt(x, y)];
                ASSERT_EQ(ScreenPixel(image, x, y), (TBGR{c.rgbBlue, c.rgbGreen, c.rgbRed}))
                    << x << "," << y;
            }
    }
}

// Kinds FreeImage converts to 24 bits show exactly those bytes: RGB48 by its high bytes, RGBA32
// without its alpha, RGB24 as it is. The images are big enough to be drawn on both cores.
TEST(ScreenRender, ColourKindsMatchFreeImages24BitConversion) {
    struct TCase {
        FREE_IMAGE_TYPE Type;
        int Bpp;
    };
    for (const TCase c : {TCase{FIT_RGB16, 48}, TCase{FIT_BITMAP, 32}, TCase{FIT_BITMAP, 24}}) {
        SCOPED_TRACE(c.Bpp);
        TRecordingSink sink;
        TFImage image(sink);
        const int width = 301, height = 211;
        InstallTyped(image, c.Type, width, height, c.Bpp);
        std::mt19937 random(c.Bpp);
        for (int y = 0; y < height; ++y)
            for (unsigned i = 0; i < FreeImage_GetLine(image.Dib); ++i)
                image.Row(y)[i] = static_cast<std::uint8_t>(random());
        ASSERT_EQ(image.UpdateBitmap(), 0);

        std::unique_ptr<FIBITMAP, decltype(&FreeImage_Unload)> expected(
            FreeImage_ConvertTo24Bits(image.Dib), &FreeImage_Unload);
        ASSERT_NE(expected, nullptr);
        for (int y = 0; y < height; ++y)
            ASSERT_EQ(std::memcmp(image.ScreenBitmap.Row(y),
                                  FreeImage_GetScanLine(expected.get(), height - 1 - y), width * 3),
                      0)
                << "row " << y;
    }
}

TEST(ScreenRender, RGBA32DropsAlpha) {
    TRecordingSink sink;
    TFImage image(sink);
    ASSERT_EQ(image.AllocatePalettised(false, 3, 1, 32, 0xFF0000, 0x00FF00, 0x0000FF), 0);
    const std::uint8_t bgra[] = {10, 20, 30, 0, 40, 50, 60, 128, 70, 80, 90, 255};
    std::memcpy(image.Row(0), bgra, sizeof bgra);
    ASSERT_EQ(image.UpdateBitmap(), 0);
    EXPECT_EQ(ScreenPixel(image, 0, 0), (TBGR{10, 20, 30}));
    EXPECT_EQ(ScreenPixel(image, 1, 0), (TBGR{40, 50, 60}));
    EXPECT_EQ(ScreenPixel(image, 2, 0), (TBGR{70, 80, 90}));
}

// Five bits widen as (v << 3) | (v >> 2), six as (v << 2) | (v >> 4), so full scale is 255.
TEST(ScreenRender, Packed16BitColourExpandsByItsMasks) {
    struct TCase {
        const char* Name;
        FREE_IMAGE_TYPE Type;
        unsigned Red, Green, Blue; // masks
        std::uint16_t Word;
        TBGR Shown;
    };
    const TCase cases[] = {
        {"555 white",
         FIT_BITMAP,
         FI16_555_RED_MASK,
         FI16_555_GREEN_MASK,
         FI16_555_BLUE_MASK,
         0x7FFF,
         {255, 255, 255}},
        {"555 mixed",
         FIT_BITMAP,
         FI16_555_RED_MASK,
         FI16_555_GREEN_MASK,
         FI16_555_BLUE_MASK,
         1 << 10 | 16 << 5 | 4,
         {33, 132, 8}},
        {"565 white",
         FIT_BITMAP,
         FI16_565_RED_MASK,
         FI16_565_GREEN_MASK,
         FI16_565_BLUE_MASK,
         0xFFFF,
         {255, 255, 255}},
        {"565 mixed",
         FIT_BITMAP,
         FI16_565_RED_MASK,
         FI16_565_GREEN_MASK,
         FI16_565_BLUE_MASK,
         16u << 11 | 32 << 5 | 1,
         {8, 130, 132}},
        {"signed 16-bit as 555", FIT_INT16, 0, 0, 0, 0x8000 | 31 << 10 | 1 << 5, {0, 8, 255}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TRecordingSink sink;
        TFImage image(sink);
        if (c.Type == FIT_BITMAP)
            ASSERT_EQ(image.AllocatePalettised(false, 2, 2, 16, c.Red, c.Green, c.Blue), 0);
        else
            InstallTyped(image, c.Type, 2, 2, 16);
        for (int y = 0; y < 2; ++y) {
            const std::uint16_t words[2] = {y == 0 ? c.Word : std::uint16_t(0), 0};
            std::memcpy(image.Row(y), words, sizeof words);
        }
        ASSERT_EQ(image.UpdateBitmap(), 0);
        EXPECT_EQ(ScreenPixel(image, 0, 0), c.Shown);
        EXPECT_EQ(ScreenPixel(image, 1, 0), Grey(0));
        EXPECT_EQ(ScreenPixel(image, 0, 1), Grey(0));
    }
}

void SetRGBF(TFImage& image, int x, int y, float red, float green, float blue) {
    auto* pixel = reinterpret_cast<FIRGBF*>(image.Row(y)) + x;
    *pixel = {red, green, blue};
}

// Each channel runs from its own minimum and is scaled by 255 over its maximum, not its range.
TEST(ScreenRender, RGBF96ScalesEachChannelByItsMaximum) {
    TRecordingSink sink;
    TFImage image(sink);
    InstallTyped(image, FIT_RGBF, 3, 1, 96);
    SetRGBF(image, 0, 0, 1, 0, 2);     // every channel's minimum
    SetRGBF(image, 1, 0, 2, 0.25f, 3); // red (2-1)*85, green 0.25*510, blue (3-2)*63.75
    SetRGBF(image, 2, 0, 3, 0.5f, 4);  // every channel's maximum
    ASSERT_EQ(image.UpdateBitmap(), 0);
    EXPECT_EQ(ScreenPixel(image, 0, 0), (TBGR{0, 0, 0}));
    EXPECT_EQ(ScreenPixel(image, 1, 0), (TBGR{64, 128, 85})); // 63.75, 127.5 to the even 128
    EXPECT_EQ(ScreenPixel(image, 2, 0), (TBGR{128, 255, 170}));

    // A channel whose maximum is 0 or less cannot be scaled: the failure draws nothing.
    for (const float greenMaximum : {0.0f, -2.0f}) {
        for (int x = 0; x < 3; ++x)
            SetRGBF(image, x, 0, 1, greenMaximum - x, 2);
        EXPECT_EQ(image.UpdateBitmap(), -1);
        EXPECT_EQ(ScreenPixel(image, 1, 0), (TBGR{64, 128, 85}));
    }
}

TEST(ScreenRender, ImageWithoutPixelsFails) {
    TRecordingSink sink;
    TFImage image(sink);
    EXPECT_EQ(image.UpdateBitmap(), -1);
    EXPECT_TRUE(sink.Messages().empty());
}

} // namespace
} // namespace qv
