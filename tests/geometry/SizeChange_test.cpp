// Resize and rotate as commands on the image: the image takes the new size, its header follows,
// progress reaches 100 % once, and Undo puts the old image back whole.
#include "core/FITS.h"
#include "geometry/Resize.h"
#include "geometry/Rotate.h"
#include "geometry/SizeChange.h"
#include "support/AdjustHost.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

struct TSizeCase {
    // Used as the suffix of the test's name, so it has to be unique and made of letters, digits
    // and underscores only.
    const char* Label;
    int Bpp;
    std::function<TSizeChange()> Command;
    int Width, Height;
};

class SizeChange : public ::testing::TestWithParam<TSizeCase> {};

TEST_P(SizeChange, TheImageTakesTheNewSizeAndUndoBringsTheOldOneBack) {
    const TSizeCase& c = GetParam();
    test::TTestHost host;
    TDispatcher dispatcher;
    TFImage& image = host.Image;
    ASSERT_EQ(c.Bpp == 24 ? image.AllocateRGB(6, 4, 72, 72, 24)
                          : image.AllocateGrey(6, 4, 72, 72, c.Bpp),
              0);
    image.Header = MakeFITSHeader(c.Bpp == 32 ? -32 : 16, 6, 4, 1, 32768, "");
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            // Each pixel gets its own value, so a restored image with moved samples would show.
            // The grey float values start below zero to cover negatives.
            if (c.Bpp == 16) image.SetGrey16(x, y, 1000 * y + x);
            if (c.Bpp == 32) image.SetGrey32(x, y, -2.5f + y * 6 + x);
            if (c.Bpp == 24) image.SetPixel24(x, y, 0x010203u * (y * 6 + x));
        }
    image.ComputeDisplayRange();
    image.UpdateBitmap();
    // Copied before the command runs, so that the header after Undo can be compared line by line
    // and not only by its size keywords.
    const std::vector<std::string> header = image.Header;

    ASSERT_TRUE(RunSizeChange(host, dispatcher, c.Command()));
    EXPECT_EQ(image.Width, c.Width);
    EXPECT_EQ(image.Height, c.Height);
    EXPECT_EQ(image.ScreenBitmap.Width(), c.Width);
    EXPECT_EQ(image.BPP, c.Bpp == 24 ? 24 : c.Bpp);
    if (c.Bpp != 24) {
        EXPECT_EQ(GetIntKeyword(host.Sink, image.Header, "NAXIS1"), c.Width);
        EXPECT_EQ(GetIntKeyword(host.Sink, image.Header, "NAXIS2"), c.Height);
    }
    EXPECT_EQ(std::count(host.ProgressTexts.begin(), host.ProgressTexts.end(), "100%"), 1);
    // The last text must be empty: the progress display is cleared after the single 100%.
    EXPECT_EQ(host.ProgressTexts.back(), "");
    EXPECT_TRUE(host.Undo.Enabled);

    ASSERT_EQ(RestoreUndo(image, host.Undo), 0);
    EXPECT_EQ(image.Width, 6);
    EXPECT_EQ(image.Height, 4);
    EXPECT_EQ(image.Header, header);
    switch (c.Bpp) {
    case 16: EXPECT_EQ(image.GetGrey16(5, 3), 3005); break;
    case 32: EXPECT_EQ(image.GetGrey32(0, 0), -2.5f); break;
    // Pixel (5, 3) has index 3 * 6 + 5 = 23, and 23 * 0x010203 is 0x172E45. The lowest byte is
    // blue, so the expected triple starts with 0x45.
    default: EXPECT_EQ(image.GetPixel24(5, 3), (TBGR{0x45, 0x2E, 0x17}));
    }
}

// A quarter turn swaps 6 x 4 to 4 x 6. At 45 degrees 6 and 4 shrink to 4.24 and 2.83, which round
// to 4 and 3, and their sum gives 7 for both sides.
INSTANTIATE_TEST_SUITE_P(
    Commands, SizeChange,
    ::testing::Values(
        TSizeCase{"ResizeGrey16", 16,
                  [] { return ResizeCommand({TResampleKernel::Bicubic, 12, 9}); }, 12, 9},
        TSizeCase{"ResizeGrey32", 32,
                  [] { return ResizeCommand({TResampleKernel::BSpline, 3, 2}); }, 3, 2},
        TSizeCase{"ResizeRGB24", 24,
                  [] { return ResizeCommand({TResampleKernel::NearestNeighbor, 640, 480}); },
                  640, 480},
        TSizeCase{"Rotate90Grey16", 16, [] { return RotateCommand({90}); }, 4, 6},
        TSizeCase{"Rotate45RGB24", 24, [] { return RotateCommand({45}); }, 7, 7}),
    [](const ::testing::TestParamInfo<TSizeCase>& info) { return info.param.Label; });

// Float results keep what the kernel computed, negatives included; 16-bit ones are clamped.
TEST(SizeChangeWriteBack, FloatSamplesAreStoredAsComputedAndWordsAreClamped) {
    test::TTestHost host;
    TDispatcher dispatcher;
    ASSERT_EQ(host.Image.AllocateGrey(2, 2, 72, 72, 32), 0);
    host.Image.SetGrey32(0, 0, -7.25f);
    host.Image.SetGrey32(1, 0, 3.0f);
    host.Image.SetGrey32(0, 1, 1.0f);
    host.Image.SetGrey32(1, 1, 2.0f);
    host.Image.ComputeDisplayRange();
    ASSERT_TRUE(RunSizeChange(host, dispatcher, RotateCommand({180})));
    // A half turn swaps opposite corners, so (0, 0) takes the 2 from (1, 1) and the -7.25 from (0,
    // 0) arrives at (1, 1) with its sign kept.
    EXPECT_EQ(host.Image.GetGrey32(0, 0), 2.0f);
    EXPECT_EQ(host.Image.GetGrey32(1, 1), -7.25f);

    // The same host goes on with a new image of one sample at the top of the word range. All nine
    // target pixels can draw only on that sample, so each must come out as 65535 and not wrap
    // round to a small number.
    ASSERT_EQ(host.Image.AllocateGrey(1, 1, 72, 72, 16), 0);
    host.Image.SetGrey16(0, 0, 65535);
    host.Image.ComputeDisplayRange();
    // A cubic kernel overshoots next to a step; the word result stays within 0 … 65535.
    ASSERT_TRUE(RunSizeChange(host, dispatcher, ResizeCommand({TResampleKernel::Bicubic, 3, 3})));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(host.Image.GetGrey16(x, y), 65535);
}

} // namespace
} // namespace qv
