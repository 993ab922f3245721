// The image in and out of the deconvolution planes: placement and fill, the preview block, the
// luminance split, and the write-back's clamping.
#include "core/YUV.h"
#include "deconv/DeconvPlanes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

// A grey 16-bit image of width x height whose pixel (x, y) is value(x, y).
template <class Value> void FillGrey16(TFImage& image, int width, int height, Value value) {
    ASSERT_EQ(image.AllocateGrey(width, height, 72, 72, 16), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.SetGrey16(x, y, value(x, y));
}

struct TPlacementCase {
    int Width, Height;
    int PlaneWidth, PlaneHeight, OffsetX, OffsetY;
};

TEST(DeconvPlanes, ImageSitsCentredWithTheMeanAround) {
    const TPlacementCase cases[] = {
        {100, 100, 128, 128, 14, 14},
        {300, 200, 512, 256, 106, 28},
        {64, 64, 64, 64, 0, 0},
        {5, 70, 64, 128, 29, 29},
    };
    for (const TPlacementCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height);
        TRecordingSink sink;
        TFImage image(sink);
        FillGrey16(image, c.Width, c.Height, [](int x, int y) { return (x * 7 + y * 3) % 1000; });
        long double sum = 0;
        for (int y = 0; y < c.Height; ++y)
            for (int x = 0; x < c.Width; ++x)
                sum += image.GetGrey16(x, y);
        const float mean = static_cast<float>(sum / (c.Width * c.Height));
        const TObservedPlanes planes = MakeImagePlane(image);
        ASSERT_TRUE(planes.Ok());
        EXPECT_EQ(planes.U, nullptr);
        const TDataContainer& o = *planes.Observed;
        ASSERT_EQ(o.Width(), c.PlaneWidth);
        ASSERT_EQ(o.Height(), c.PlaneHeight);
        EXPECT_EQ(planes.Map.OffsetX, c.OffsetX);
        EXPECT_EQ(planes.Map.OffsetY, c.OffsetY);
        int wrong = 0;
        for (int v = 0; v < o.Height(); ++v)
            for (int u = 0; u < o.Width(); ++u) {
                const int x = u - c.OffsetX, y = v - c.OffsetY;
                const bool inside = x >= 0 && y >= 0 && x < c.Width && y < c.Height;
                const float expected = inside ? image.GetGrey16(x, y) : mean;
                wrong += o.GetValue(u, v) != expected;
            }
        EXPECT_EQ(wrong, 0);
    }
}

// The block of a large image is its own pixels (moved inside the image where it would stick
// out); a small image is centred in 256 x 256, cut where it is larger in the other direction.
TEST(DeconvPlanes, PreviewPlaneIsTheBlockOrTheCentredImage) {
    TRecordingSink sink;
    TFImage large(sink);
    FillGrey16(large, 1000, 300, [](int x, int y) { return x + y; });
    TObservedPlanes block = MakeImagePlane256(large, 900, 10);
    ASSERT_TRUE(block.Ok());
    EXPECT_EQ(block.Map.Left, 744);
    EXPECT_EQ(block.Map.Top, 10);
    EXPECT_EQ(block.Map.Width, 256);
    EXPECT_EQ(block.Observed->GetValue(0, 0), 754);
    EXPECT_EQ(block.Observed->GetValue(255, 255), 744 + 255 + 10 + 255);

    TFImage tall(sink);
    FillGrey16(tall, 100, 400, [](int x, int y) { return x + 2 * y; });
    const TObservedPlanes cut = MakeImagePlane256(tall, 0, 0);
    ASSERT_TRUE(cut.Ok());
    EXPECT_EQ(cut.Map.OffsetX, 78);
    EXPECT_EQ(cut.Map.OffsetY, -72);
    EXPECT_EQ(cut.Map.Top, 72);
    EXPECT_EQ(cut.Map.Height, 256);
    EXPECT_EQ(cut.Map.Width, 100);
    EXPECT_EQ(cut.Observed->GetValue(78, 0), 2 * 72);
    EXPECT_EQ(cut.Observed->GetValue(177, 255), 99 + 2 * 327);
    EXPECT_FLOAT_EQ(cut.Observed->GetValue(0, 0), ImageMean(tall));
}

TEST(DeconvPlanes, ColourGoesThroughLuminanceAndBack) {
    TRecordingSink sink;
    TFImage image(sink);
    ASSERT_EQ(image.AllocateRGB(3, 2, 72, 72, 24), 0);
    const std::uint32_t pixels[6] = {0x102030, 0xFF0000, 0x00FF00, 0x0000FF, 0x808080, 0xFFFFFF};
    for (int i = 0; i < 6; ++i)
        image.SetPixel24(i % 3, i / 3, pixels[i]);
    const TObservedPlanes planes = MakeImagePlane(image);
    ASSERT_TRUE(planes.Ok());
    ASSERT_NE(planes.U, nullptr);
    ASSERT_NE(planes.V, nullptr);
    // Pixel 0 at (30, 31): the shared split of its raw channel values.
    float yuv[3] = {0x10, 0x20, 0x30};
    RGBToYUV(yuv, 1);
    EXPECT_EQ(planes.Observed->GetValue(30, 31), yuv[0]);
    EXPECT_EQ(planes.U->GetValue(30, 31), yuv[1]);
    EXPECT_EQ(planes.V->GetValue(30, 31), yuv[2]);

    // Unchanged luminance gives the pixels back; luminance pushed past white is clipped per
    // channel at 255, never wrapped.
    WriteColourResult(image, *planes.Observed, *planes.U, *planes.V, planes.Map);
    for (int i = 0; i < 6; ++i) {
        const TBGR p = image.GetPixel24(i % 3, i / 3);
        EXPECT_EQ((p.Red << 16 | p.Green << 8 | p.Blue), pixels[i]) << i;
    }
    TDataContainer brighter(planes.Observed->Width(), planes.Observed->Height());
    for (int v = 0; v < 64; ++v)
        for (int u = 0; u < 64; ++u)
            brighter.SetValue(u, v, planes.Observed->GetValue(u, v) + 200);
    WriteColourResult(image, brighter, *planes.U, *planes.V, planes.Map);
    const TBGR red = image.GetPixel24(1, 0);
    EXPECT_EQ(red.Red, 255);
    EXPECT_EQ(red.Green, 200);
    EXPECT_EQ(red.Blue, 200);
    EXPECT_EQ(image.GetPixel24(2, 1), (TBGR{255, 255, 255}));
}

// The kind's range bounds a grey result, not the image's brightest pixel: a sharpened star
// rises above it.
TEST(DeconvPlanes, GreyResultIsClampedToTheKindsRange) {
    TRecordingSink sink;
    TFImage image(sink);
    FillGrey16(image, 5, 1, [](int x, int) { return 1000 * (x + 1); }); // maximum 5000
    TPlaneMap map;
    map.Width = 5;
    map.Height = 1;
    TDataContainer result(5, 1);
    const float values[5] = {-3, 2500.5f, 3500.5f, 9000.4f, 99999};
    for (int x = 0; x < 5; ++x)
        result.SetValue(x, 0, values[x]);
    WriteGreyResult(image, result, map);
    EXPECT_EQ(image.GetGrey16(0, 0), 0);
    EXPECT_EQ(image.GetGrey16(1, 0), 2500); // ties to even
    EXPECT_EQ(image.GetGrey16(2, 0), 3500);
    EXPECT_EQ(image.GetGrey16(3, 0), 9000);
    EXPECT_EQ(image.GetGrey16(4, 0), 65535);

    // Float samples are stored as they come, below 0 and above the old peak alike; NaN as 0.
    TFImage floats(sink);
    ASSERT_EQ(floats.AllocateGrey(3, 1, 72, 72, 32), 0);
    for (int x = 0; x < 3; ++x)
        floats.SetGrey32(x, 0, 0.5f);
    TDataContainer fresult(3, 1);
    fresult.SetValue(0, 0, std::nanf(""));
    fresult.SetValue(1, 0, -0.3125f);
    fresult.SetValue(2, 0, 7.75f);
    map.Width = 3;
    WriteGreyResult(floats, fresult, map);
    EXPECT_EQ(floats.GetGrey32(0, 0), 0.0f);
    EXPECT_EQ(floats.GetGrey32(1, 0), -0.3125f);
    EXPECT_EQ(floats.GetGrey32(2, 0), 7.75f);
}

TEST(DeconvPlanes, PreviewRenderingStretchesGreyAndShiftsDeepColour) {
    TDataContainer result(4, 1);
    const float values[4] = {100, 227.5f, 400, 99};
    for (int x = 0; x < 4; ++x)
        result.SetValue(x, 0, values[x]);
    TPlaneMap map;
    map.Width = 4;
    map.Height = 1;
    TScreenBitmap bitmap;
    ASSERT_TRUE(RenderGreyPreview(result, map, 100, 355, bitmap));
    const std::uint8_t* row = bitmap.Row(0);
    EXPECT_EQ(row[0], 0);
    EXPECT_EQ(row[3], 128); // 127.5 to even
    EXPECT_EQ(row[4], 128);
    EXPECT_EQ(row[6], 255);
    EXPECT_EQ(row[9], 0);

    // A grey 48-bit pixel of 0x8000: Y = 0x8000, U = V = 0 gives 0x80 in every channel.
    TDataContainer y(1, 1), u(1, 1), v(1, 1);
    y.SetValue(0, 0, 0x8000);
    map.Width = 1;
    ASSERT_TRUE(RenderColourPreview(y, u, v, map, TImageKind::RGB48, bitmap));
    EXPECT_EQ(bitmap.Row(0)[0], 0x80);
    EXPECT_EQ(bitmap.Row(0)[2], 0x80);
}

} // namespace
} // namespace qv
