/*
 * Writes small TIFF and FITS images to a temporary directory, loads them with LoadCombineInput and
 * compares the resulting grey plane with the formula that made the file. The loading tests reuse
 * one TCombineInput for successive loads, so they also check what a later load does to an earlier
 * result. The last test fills its inputs by hand and needs no files.
 */
#include "combine/CombineInput.h"
#include "support/ImageFixtures.h"
#include "support/TempDir.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

TEST(CombineInput, ColourFilesBecomeTheRoundedMeanOfTheirRawChannels) {
    TTempDir dir;
    // 8-bit channels (blue, green, red in memory): sums that are not multiples of 3 round.
    const auto value24 = [](int x, int y, int c) { return (x * 50 + y * 7 + c * c + c) % 256; };
    const std::string tif = dir.File("rgb24.tif");
    ASSERT_TRUE(SaveDib(MakeDib<BYTE>(FIT_BITMAP, 6, 4, 3, value24, 24).get(), FIF_TIFF, tif));
    // 16-bit channels in a 48-bit TIFF.
    const auto value48 = [](int x, int y, int c) { return 20000 * c + 1000 * x + y; };
    const std::string tif48 = dir.File("rgb48.tif");
    ASSERT_TRUE(SaveDib(MakeDib<WORD>(FIT_RGB16, 6, 4, 3, value48).get(), FIF_TIFF, tif48));
    TRecordingSink sink;
    TCombineInput input;
    ASSERT_TRUE(LoadCombineInput(tif, sink, input));
    ASSERT_EQ(input.Width(), 6);
    ASSERT_EQ(input.Height(), 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            // The sum at (0, 0) is 0 + 2 + 6 = 8, so 2.67 rounds up to 3; at (5, 0) blue wraps
            // round to 0 and 502 / 3 rounds down to 167. A third is never a tie, so the rounding
            // mode cannot matter.
            const int sum = value24(x, y, 0) + value24(x, y, 1) + value24(x, y, 2);
            ASSERT_EQ(input.Plane->GetValue(x, y), std::nearbyint(sum / 3.0)) << x << "," << y;
        }
    ASSERT_TRUE(LoadCombineInput(tif48, sink, input));
    EXPECT_EQ(input.FileName, tif48);
    // The channels lie 20000 apart, so their mean is exactly the middle one.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            ASSERT_EQ(input.Plane->GetValue(x, y), 20000 + 1000 * x + y) << x << "," << y;
    EXPECT_EQ(input.Range.Max, 20000 + 5000 + 3);
    EXPECT_EQ(input.Range.Min, 20000);
    EXPECT_TRUE(sink.Messages().empty());
}

TEST(CombineInput, GreyFilesKeepTheirSamplesAndFailuresLeaveTheInputEmpty) {
    TTempDir dir;
    TRecordingSink sink;
    TFImage grey(sink);
    ASSERT_EQ(grey.AllocateGrey(5, 3, 2835, 2835, 16), 0);
    // Columns 3 and 4 exceed 32767, so samples misread as signed 16-bit would show up.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) grey.SetGrey16(x, y, x * 13000 + y);
    const std::string fits = dir.File("grey.fits");
    ASSERT_EQ(grey.SaveFITS(fits), 0);
    TCombineInput input;
    ASSERT_TRUE(LoadCombineInput(fits, sink, input));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) ASSERT_EQ(input.Plane->GetValue(x, y), x * 13000 + y);
    EXPECT_EQ(input.Range.Max, 52002);

    // The input still holds grey.fits here; a failed load must drop both its plane and its name.
    EXPECT_FALSE(LoadCombineInput(dir.File("missing.fits"), sink, input));
    EXPECT_FALSE(input.Loaded());
    EXPECT_TRUE(input.FileName.empty());
}

TEST(CombineInput, DimensionsAndBlackInputs) {
    TCombineInput a, b, c;
    a.Plane = std::make_unique<TDataContainer>(4, 3);
    b.Plane = std::make_unique<TDataContainer>(4, 3);
    c.Plane = std::make_unique<TDataContainer>(3, 4);
    EXPECT_TRUE(SameDimensions({&a, &b}));
    // 4 x 3 and 3 x 4 have equal sample counts, so comparing only those would miss the difference.
    EXPECT_FALSE(SameDimensions({&a, &b, &c}));
    c.FileName = "/data/night/blue.fits";
    EXPECT_EQ(BlackInputText("blue", c),
              "The blue image blue.fits is black (its brightest sample is 0), so it cannot be "
              "scaled. Please choose another image.");
}

} // namespace
