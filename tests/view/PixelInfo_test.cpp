/*
 * Checks the text shown for a pixel and for an image, and the step from a paint box position to an
 * image pixel. Each pixel format gets a small image with one known pixel, because the text takes a
 * different form for colour channels, a single grey value and a palette index with its colour.
 */
#include "view/PixelInfo.h"

#include <gtest/gtest.h>

using namespace qv;

TEST(PixelInfo, ReadOutOfEveryKind) {
    TSilentSink sink;
    TFImage rgb(sink);
    ASSERT_EQ(rgb.AllocateRGB(4, 3, 0, 0, 24), 0);
    rgb.SetPixel24(1, 2, 0x112233);
    EXPECT_EQ(PixelValueText(rgb, 1, 2), " [R: 17, G: 34, B: 51]");
    EXPECT_EQ(ImageInfoText(rgb), "4 x 3 x 24 BPP");

    TFImage rgb48(sink);
    ASSERT_EQ(rgb48.AllocateRGB(2, 2, 0, 0, 48), 0);
    rgb48.SetPixel48(0, 1, {65535, 300, 7});
    EXPECT_EQ(PixelValueText(rgb48, 0, 1), " [R: 65535, G: 300, B: 7]");

    TFImage g16(sink);
    ASSERT_EQ(g16.AllocateGrey(2, 2, 0, 0, 16), 0);
    g16.SetGrey16(1, 0, 40000);
    EXPECT_EQ(PixelValueText(g16, 1, 0), "[40000]");

    TFImage g32(sink);
    ASSERT_EQ(g32.AllocateGrey(2, 2, 0, 0, 32), 0);
    g32.SetGrey32(0, 0, -1.23456f);
    EXPECT_EQ(PixelValueText(g32, 0, 0), "[-1.235]");

    TFImage pal(sink);
    ASSERT_EQ(pal.AllocatePalettised(true, 2, 2, 8, 0, 0, 0), 0);
    pal.GetPalette()[5] = RGBQUAD{30, 20, 10, 0};
    pal.Row(1)[0] = 5;
    pal.UpdateBitmap(); // takes the palette the read-out uses
    EXPECT_EQ(PixelValueText(pal, 0, 1), " (5)  [R: 10, G: 20, B: 30]");

    TFImage f96(sink);
    f96.Dib = FreeImage_AllocateT(FIT_RGBF, 1, 1);
    // The bitmap was put into Dib directly, so the image has to read its properties from it before
    // the pixel is used.
    f96.ReadInfo();
    auto* p = reinterpret_cast<FIRGBF*>(f96.Row(0));
    *p = FIRGBF{0.5f, 1.0f / 3, 1e5f};
    // Float channels get four fixed decimals: 1/3 is cut to 0.3333 and 1e5 appears without an
    // exponent.
    EXPECT_EQ(PixelValueText(f96, 0, 0), " [R: 0.5000, G: 0.3333, B: 100000.0000]");
}

TEST(PixelInfo, PositionAndBounds) {
    TSilentSink sink;
    TFImage image(sink);
    EXPECT_FALSE(PixelInside(image, 0, 0));
    ASSERT_EQ(image.AllocateRGB(10, 5, 0, 0, 24), 0);
    EXPECT_TRUE(PixelInside(image, 9, 4));
    EXPECT_FALSE(PixelInside(image, 10, 4));
    EXPECT_FALSE(PixelInside(image, 0, -1));
    EXPECT_EQ(PixelPositionText(9, 4), "X: 9, Y: 4");
    EXPECT_EQ(BoxToImage(41, 4), 10);
    EXPECT_EQ(BoxToImage(7, 0.67f), 10); // 10.447...
    // A position just left of the box thus lands on column 0, so the result alone cannot tell that
    // it was outside.
    EXPECT_EQ(BoxToImage(-3, 4), 0);     // truncates toward zero
}
