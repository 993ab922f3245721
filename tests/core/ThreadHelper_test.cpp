// Moving pixels between an image and its working planes: the clamping and rounding of each kind.
#include "core/ThreadHelper.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

using namespace qv;

namespace {

TEST(ThreadHelper, ColourGoesToPlanesAsRedGreenBlueAndBackUnchanged) {
    TSilentSink sink;
    TFImage image(sink);
    ASSERT_EQ(image.AllocateRGB(2, 1, 72, 72, 24), 0);
    // The second pixel is used so that a wrong offset into the row or the planes shows.
    image.SetPixel24(1, 0, 0x1E140A); // red 30, green 20, blue 10
    TDataContainerRGB planes(2, 1);
    ImageToPlanes(image, nullptr, &planes);
    const TRGBTriple t = planes.GetRGB(1, 0);
    EXPECT_EQ(t.Red, 30);
    EXPECT_EQ(t.Green, 20);
    EXPECT_EQ(t.Blue, 10);
    // Clearing the pixel makes the last check see what PlanesToImage wrote, not what was there
    // before.
    image.SetPixel24(1, 0, 0);
    PlanesToImage(image, planes);
    EXPECT_EQ(image.GetPixel24(1, 0), (TBGR{10, 20, 30}));
}

// The order matters at the top of the range: 255.5 is first clamped to 255 for a byte, while for a
// word it is in range and rounds to the even 256. NaN ends as 0 in both.
TEST(ThreadHelper, WrittenBackValuesAreClampedThenRoundedTiesToEven) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float value;
        int byte, word;
    } cases[] = {{255.5f, 255, 256}, {254.5f, 254, 254}, {-3, 0, 0},       {1.5f, 2, 2},
                 {2.5f, 2, 2},       {70000, 255, 65535}, {nan, 0, 0},    {65535.4f, 255, 65535}};
    for (const auto& c : cases) {
        TSilentSink sink;
        TFImage colour(sink), grey(sink);
        ASSERT_EQ(colour.AllocateRGB(1, 1, 72, 72, 24), 0);
        ASSERT_EQ(grey.AllocateGrey(1, 1, 72, 72, 16), 0);
        TDataContainerRGB planes(1, 1);
        planes.SetRGB(0, 0, {c.value, c.value, c.value});
        PlanesToImage(colour, planes);
        EXPECT_EQ(colour.GetPixel24(0, 0).Red, c.byte) << c.value;
        TDataContainer plane(1, 1);
        plane.SetValue(0, 0, c.value);
        PlaneToImage(grey, plane);
        EXPECT_EQ(grey.GetGrey16(0, 0), c.word) << c.value;
    }
}

// Whole rows, as the write-back runs them on vectors, give ToWord's word for every sample:
// rows longer than a vector with an odd tail, ties at every half from 0 up and near the top,
// NaN, infinities, -0, tiny and huge values; 16-bit grey and 48-bit colour.
TEST(ThreadHelper, WordRowsEqualTheSampleBySampleRounding) {
    // The specials include denormals (1e-40) and 0.49999997, which must give 0: adding 0.5 in
    // float arithmetic and cutting off the fraction would give 1.
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> values = {std::numeric_limits<float>::quiet_NaN(), inf, -inf, -0.0f,
                                 1e-40f, -1e-40f, 1e30f, 65535.5f, 65535.49f, 65536, -0.5f, 0.49999997f};
    // Ties go to the even neighbour: 0.5 gives 0, 1.5 and 2.5 both give 2.
    for (int k = 0; k < 600; ++k) values.push_back(k + 0.5f);
    for (int k = 65000; k < 65535; ++k) values.push_back(k + 0.5f);
    for (int k = 0; k < 300; ++k) values.push_back(k * 218.4567f);
    // 12 specials + 600 + 535 + 300 = 1447 values. Adding values in pairs would keep the count
    // odd; the assertion below guards the tail that no vector fills.
    const int width = static_cast<int>(values.size()); // odd, several vectors long
    ASSERT_EQ(width % 2, 1);
    TSilentSink sink;
    TFImage grey(sink), colour(sink);
    ASSERT_EQ(grey.AllocateGrey(width, 1, 72, 72, 16), 0);
    ASSERT_EQ(colour.AllocateRGB(width, 1, 72, 72, 48), 0);
    TDataContainer plane(width, 1);
    TDataContainerRGB planes(width, 1);
    std::copy(values.begin(), values.end(), plane.Data());
    // Stepping by 7 puts different values side by side in a pixel: the first three samples take
    // values 0, 7 and 14. As 7 does not divide 1447, the 4341 samples visit each value exactly
    // three times.
    for (int i = 0; i < 3 * width; ++i) planes.Data()[i] = values[(i * 7) % width];
    PlaneToImage(grey, plane);
    PlanesToImage(colour, planes);
    const auto* greyWords = reinterpret_cast<const std::uint16_t*>(grey.Row(0));
    const auto* colourWords = reinterpret_cast<const std::uint16_t*>(colour.Row(0));
    // ToWord, which works on one sample, is the reference for the row code. Both loops compare
    // index by index, so a sample that lands in the wrong place is found as well.
    for (int i = 0; i < width; ++i) ASSERT_EQ(greyWords[i], ToWord(values[i])) << values[i];
    for (int i = 0; i < 3 * width; ++i)
        ASSERT_EQ(colourWords[i], ToWord(planes.Data()[i])) << planes.Data()[i];
}

// Unlike the 8 and 16-bit kinds, float samples have no upper clamp and no rounding, so 1.0e6 comes
// back exactly. Negative values and NaN still become 0.
TEST(ThreadHelper, FloatGreyKeepsAnyValueOfAtLeastZero) {
    TSilentSink sink;
    TFImage image(sink);
    ASSERT_EQ(image.AllocateGrey(3, 1, 72, 72, 32), 0);
    TDataContainer plane(3, 1);
    plane.SetValue(0, 0, -0.001f);
    plane.SetValue(1, 0, 1.0e6f);
    plane.SetValue(2, 0, std::numeric_limits<float>::quiet_NaN());
    PlaneToImage(image, plane);
    EXPECT_EQ(image.GetGrey32(0, 0), 0.0f);
    EXPECT_EQ(image.GetGrey32(1, 0), 1.0e6f);
    EXPECT_EQ(image.GetGrey32(2, 0), 0.0f);
}

// Both planes are offered, so a palettised image, even a grey one, could fill either. The call
// reports nothing; the planes simply keep the zeros they started with, 4 samples in the grey one
// and 2 * 2 * 3 = 12 in the colour one.
TEST(ThreadHelper, KindsWithoutPlanesLeaveThePlanesAlone) {
    TSilentSink sink;
    TFImage image(sink);
    ASSERT_EQ(image.AllocatePalettised(true, 2, 2, 8, 0, 0, 0), 0);
    TDataContainer grey(2, 2);
    TDataContainerRGB colour(2, 2);
    ImageToPlanes(image, &grey, &colour);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(grey.Data()[i], 0);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(colour.Data()[i], 0);
}

} // namespace
