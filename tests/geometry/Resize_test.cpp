// Resize against the resampling of each pixel written out plainly (GeometryPlanes.h) and against
// values worked out by hand.
#include "geometry/Resize.h"

#include "GeometryPlanes.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

std::unique_ptr<TDataContainer> Resized(const TDataContainer& plane, TResampleKernel kernel, int tw,
                                        int th, int threads = 2) {
    return ResizeGrey(plane, {kernel, tw, th}, TProgress(), threads);
}

// Where target pixel p of an axis reads the source: pixel centre to pixel centre.
double SourcePosition(int p, int source, int target) {
    return (p + 0.5) * source / target - 0.5;
}

struct TSizes {
    int W, H, TW, TH;
};

// Enlarging and shrinking by whole and odd ratios, single rows and columns, widths below and
// above one block of eight, and sizes big enough to be split between threads.
constexpr TSizes Sizes[] = {{7, 5, 13, 11},      {13, 11, 7, 5},        {2, 3, 9, 1},
                            {1, 1, 5, 3},        {40, 30, 80, 60},      {37, 29, 18, 14},
                            {100, 3, 33, 7},     {5, 64, 101, 9},       {257, 131, 301, 170},
                            {300, 200, 151, 97}, {1000, 1000, 640, 480}};

// Random samples reach 66000, so single-precision weights and sums leave a few hundredths; a
// wrong tap or weight is off by hundreds.
constexpr double SumTolerance = 0.05;

TEST(Resize, EveryKernelGivesThePlainPerPixelSums) {
    for (const TSizes& s : Sizes) {
        const auto plane = RandomGrey(s.W, s.H);
        for (TResampleKernel kernel : AllKernels) {
            SCOPED_TRACE(testing::Message() << s.W << "x" << s.H << " to " << s.TW << "x" << s.TH
                                            << ", kernel " << static_cast<int>(kernel));
            for (int threads : {1, 2}) {
                const auto result = Resized(*plane, kernel, s.TW, s.TH, threads);
                ASSERT_TRUE(result);
                ASSERT_EQ(result->Width(), s.TW);
                ASSERT_EQ(result->Height(), s.TH);
                EXPECT_TRUE(SamplesNear(*result, 1, SumTolerance, [&](int x, int y, int) {
                    return PlainSample(*plane, 1, kernel, SourcePosition(x, s.W, s.TW),
                                       SourcePosition(y, s.H, s.TH), 0);
                }));
            }
        }
    }
}

TEST(Resize, ColourPlanesAreResampledChannelByChannel) {
    for (const TSizes& s :
         {TSizes{7, 5, 13, 11}, TSizes{64, 48, 129, 95}, TSizes{90, 60, 41, 33}}) {
        const auto colour = RandomColour(s.W, s.H);
        for (TResampleKernel kernel : AllKernels) {
            SCOPED_TRACE(testing::Message() << s.W << "x" << s.H << " to " << s.TW << "x" << s.TH
                                            << ", kernel " << static_cast<int>(kernel));
            const auto result = ResizeColour(*colour, {kernel, s.TW, s.TH}, TProgress());
            ASSERT_TRUE(result);
            ASSERT_EQ(result->Width(), s.TW);
            ASSERT_EQ(result->Height(), s.TH);
            for (int c = 0; c < 3; ++c) {
                const auto grey = Resized(*Channel(*colour, c), kernel, s.TW, s.TH);
                EXPECT_TRUE(SamplesAre(*Channel(*result, c), 1,
                                       [&](int x, int y, int) { return grey->GetValue(x, y); }));
            }
        }
    }
}

TEST(Resize, BilinearEnlargementOfTwoByTwo) {
    TDataContainer plane(2, 2);
    plane.SetValue(0, 0, 0);
    plane.SetValue(1, 0, 100);
    plane.SetValue(0, 1, 200);
    plane.SetValue(1, 1, 300);
    // Target columns read -0.25, 0.25, 0.75 and 1.25; the first and last lie within the edge
    // pixels' area, where the mirrored neighbour is the pixel itself. Rows likewise.
    const float expected[4][4] = {
        {0, 25, 75, 100}, {50, 75, 125, 150}, {150, 175, 225, 250}, {200, 225, 275, 300}};
    const auto result = Resized(plane, TResampleKernel::Bilinear, 4, 4);
    ASSERT_TRUE(result);
    EXPECT_TRUE(SamplesAre(*result, 1, [&](int x, int y, int) { return expected[y][x]; }));
}

TEST(Resize, NearestNeighbourTakesTheRoundedSourcePosition) {
    // At 50 % target x reads 2x + 0.5, halfway between two samples: the later one is taken, on
    // every pixel alike.
    const auto plane = RandomGrey(10, 8);
    const auto half = Resized(*plane, TResampleKernel::NearestNeighbor, 5, 4);
    ASSERT_TRUE(half);
    EXPECT_TRUE(SamplesAre(*half, 1, [&](int x, int y, int) {
        return plane->GetValue(2 * x + 1, 2 * y + 1);
    }));
    // At 300 % every sample becomes a block of three by three centred on its own place.
    const auto triple = Resized(*plane, TResampleKernel::NearestNeighbor, 30, 24);
    ASSERT_TRUE(triple);
    EXPECT_TRUE(
        SamplesAre(*triple, 1, [&](int x, int y, int) { return plane->GetValue(x / 3, y / 3); }));
}

// The weights are scaled to sum to 1 in double precision before they are rounded, so a flat sky
// stays flat up to the rounding of the single-precision sum: over a wide sweep of sizes within
// 7 units of the level's last place (sixteen products, some negative, added one by one).
TEST(Resize, AConstantStaysConstant) {
    for (const float level : {1.0f, 1000.25f, 65535.0f}) {
        const float unit = std::nextafter(level, 1e30f) - level;
        for (TResampleKernel kernel : AllKernels) {
            float worst = 0;
            for (int w = 1; w <= 30; ++w)
                for (int h : {1, 3, 7}) {
                    TDataContainer plane(w, h);
                    std::fill(plane.Data(), plane.Data() + w * h, level);
                    for (int tw = 1; tw <= 50; ++tw)
                        for (int th : {2, 9}) {
                            const auto result = Resized(plane, kernel, tw, th);
                            ASSERT_TRUE(result);
                            for (int i = 0; i < tw * th; ++i)
                                worst =
                                    std::max(worst, std::fabs(result->Data()[i] - level) / unit);
                        }
                }
            EXPECT_LE(worst, 8) << "level " << level << ", kernel " << static_cast<int>(kernel);
        }
    }
}

// At 300 % target 3i + 1 reads source i itself. Bilinear, Bicubic and Lagrange interpolate and
// give the sample back exactly; Mitchell and the B-spline smooth (their weights there are 1/18,
// 8/9, 1/18 and 1/6, 2/3, 1/6), so they do not.
TEST(Resize, InterpolatingKernelsKeepTheSamplesAtWholeSourcePositions) {
    const auto plane = RandomGrey(21, 13);
    for (TResampleKernel kernel : AllKernels) {
        const auto result = Resized(*plane, kernel, 63, 39);
        ASSERT_TRUE(result);
        int kept = 0;
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 21; ++x)
                kept += result->GetValue(3 * x + 1, 3 * y + 1) == plane->GetValue(x, y);
        const bool interpolates =
            kernel != TResampleKernel::Mitchell && kernel != TResampleKernel::BSpline;
        EXPECT_EQ(kept, interpolates ? 21 * 13 : 0) << "kernel " << static_cast<int>(kernel);
    }
}

// A straight ramp v = x comes back as the position each target pixel reads, at every scale: the
// mapping is pixel centre to pixel centre. Bicubic (a = -1) does not reproduce straight lines
// between the samples and is left out of that check. Within the edge pixels the mirrored
// neighbours bend the ramp; when doubling, the last columns still differ from each other instead
// of repeating the last sample (the old mapping's fault).
TEST(Resize, ARampComesBackAtTheMappedPositions) {
    struct TScale {
        int W, TW;
    };
    for (const TScale s : {TScale{20, 40}, TScale{40, 20}, TScale{20, 60}, TScale{35, 48}}) {
        TDataContainer ramp(s.W, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < s.W; ++x)
                ramp.SetValue(x, y, static_cast<float>(x));
        for (TResampleKernel kernel : AllKernels) {
            SCOPED_TRACE(testing::Message() << s.W << " to " << s.TW << ", kernel "
                                            << static_cast<int>(kernel));
            const auto result = Resized(ramp, kernel, s.TW, 4);
            ASSERT_TRUE(result);
            for (int x = 0; x < s.TW && kernel != TResampleKernel::Bicubic; ++x) {
                const double f = SourcePosition(x, s.W, s.TW);
                if (f < 2 || f > s.W - 3) continue;
                const double expected =
                    kernel == TResampleKernel::NearestNeighbor ? std::floor(f + 0.5) : f;
                EXPECT_NEAR(result->GetValue(x, 1), expected, 1e-4) << "at " << x;
            }
            if (kernel != TResampleKernel::NearestNeighbor && s.TW == 2 * s.W) {
                EXPECT_GT(result->GetValue(s.TW - 1, 1), result->GetValue(s.TW - 2, 1));
                EXPECT_LT(result->GetValue(0, 1), result->GetValue(1, 1));
            }
        }
    }
}

// A neighbour beyond an edge is the sample mirrored in that edge. Doubling a 4 x 4 plane with a 1
// at (0, 0), target (0, 0) reads (-0.25, -0.25): columns -2 … 1 are 1, 0, 0, 1, so column 0 has
// the weights k(0.75) + k(0.25) and the result is their square. Bicubic: 0.296875 + 0.890625;
// Lagrange: 0.2734375 + 0.8203125 (all exact in binary). Holding the edge sample instead would add
// k(1.75) as well.
TEST(Resize, NeighboursBeyondAnEdgeAreMirroredInIt) {
    struct TCase {
        TResampleKernel Kernel;
        float Column;
    };
    for (const TCase c : {TCase{TResampleKernel::Bicubic, 0.296875f + 0.890625f},
                          TCase{TResampleKernel::Lagrange, 0.2734375f + 0.8203125f}}) {
        TDataContainer plane(4, 4);
        plane.SetValue(0, 0, 1);
        const auto result = Resized(plane, c.Kernel, 8, 8);
        ASSERT_TRUE(result);
        EXPECT_FLOAT_EQ(result->GetValue(0, 0), c.Column * c.Column)
            << "kernel " << static_cast<int>(c.Kernel);
    }
}

TEST(Resize, CommonSizeIgnoresTheAspectRatio) {
    const auto plane = RandomGrey(1000, 1000);
    const auto result = ResizeGrey(*plane, {TResampleKernel::Bicubic, 640, 480}, TProgress());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Width(), 640);
    EXPECT_EQ(result->Height(), 480);
}

TEST(Resize, ProgressRisesToOneHundredOnceAndACancelGivesNoPlane) {
    const auto plane = RandomGrey(300, 200);
    for (TResampleKernel kernel : {TResampleKernel::Bilinear, TResampleKernel::Lagrange}) {
        TRecordedProgress done;
        ASSERT_TRUE(ResizeGrey(*plane, {kernel, 600, 400}, done.Progress(), 2));
        ASSERT_FALSE(done.Percents.empty());
        EXPECT_TRUE(std::is_sorted(done.Percents.begin(), done.Percents.end()));
        EXPECT_EQ(done.Percents.back(), 100);
        EXPECT_EQ(std::count(done.Percents.begin(), done.Percents.end(), 100), 1);

        TRecordedProgress cancelled;
        cancelled.CancelAt = 30;
        EXPECT_FALSE(ResizeGrey(*plane, {kernel, 600, 400}, cancelled.Progress(), 2));
        EXPECT_LT(cancelled.Percents.back(), 100);
    }
}

TEST(Resize, NoPlaneForAnEmptyTarget) {
    const auto plane = RandomGrey(4, 4);
    EXPECT_FALSE(ResizeGrey(*plane, {TResampleKernel::Bicubic, 0, 4}, TProgress()));
    EXPECT_FALSE(ResizeGrey(*plane, {TResampleKernel::Bicubic, 4, -1}, TProgress()));
}

} // namespace
