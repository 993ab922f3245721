// Resize against the per-pixel arithmetic written out plainly here, one target pixel at a time,
// and against values worked out by hand.
#include "geometry/Resize.h"

#include "GeometryPlanes.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

constexpr TResampleKernel AllKernels[] = {
    TResampleKernel::NearestNeighbor, TResampleKernel::Bilinear, TResampleKernel::Bicubic,
    TResampleKernel::Mitchell,        TResampleKernel::Lagrange, TResampleKernel::BSpline};

// The weight of a tap at distance t, single precision, each formula as written.
float CubicWeight(TResampleKernel kernel, float t) {
    const float t2 = t * t, t3 = t * t * t;
    if (kernel == TResampleKernel::Bicubic) {
        if (t < 1) return t3 - 2 * t2 + 1;
        return -((t - 1) * ((t - 2) * (t - 2)));
    }
    if (kernel == TResampleKernel::Mitchell) {
        if (t < 1) return 7 * t3 / 6 - 2 * t2 + 8.0f / 9;
        return -7 * t3 / 18 + 2 * t2 - 10 * t / 3 + 16.0f / 9;
    }
    if (t < 1) return (t - 2) * (t + 1) * (t - 1) / 2;
    return -((t - 3) * (t - 2) * (t - 1)) / 6;
}

// B-spline weight of column x0 - 1 + k (fractional part d) or row y0 - 1 + k (part e).
double BSplineColumn(int k, double d) {
    auto c = [d](int a) { return (a - d) * (a - d) * (a - d); };
    switch (k) {
    case 0:
        return c(1) / 6;
    case 1:
        return c(2) / 6 - 4 * c(1) / 6;
    case 2:
        return c(3) / 6 - 4 * c(2) / 6 + 6 * c(1) / 6;
    default:
        return c(4) / 6 - 4 * c(3) / 6 + 6 * c(2) / 6 - 4 * c(1) / 6;
    }
}

double BSplineRow(int k, double e) {
    auto p = [e](int a) { return (e + a) * (e + a) * (e + a) / 6; };
    switch (k) {
    case 0:
        return p(3) - 4 * p(2) + 6 * p(1) - 4 * p(0);
    case 1:
        return p(2) - 4 * p(1) + 6 * p(0);
    case 2:
        return p(1) - 4 * p(0);
    default:
        return p(0);
    }
}

// Target pixel (x, y) of a resize of plane to tw x th.
float Plain(const TDataContainer& plane, TResampleKernel kernel, int tw, int th, int x, int y) {
    const int w = plane.Width(), h = plane.Height();
    const float sx = static_cast<float>(w) / static_cast<float>(tw);
    const float sy = static_cast<float>(h) / static_cast<float>(th);
    const float fx = static_cast<float>(x) * sx, fy = static_cast<float>(y) * sy;
    if (kernel == TResampleKernel::NearestNeighbor) {
        const int cx = std::min(w - 1, static_cast<int>(std::nearbyint(fx)));
        const int cy = std::min(h - 1, static_cast<int>(std::nearbyint(fy)));
        return plane.GetValue(cx, cy);
    }
    const int x0 = static_cast<int>(std::trunc(fx)), y0 = static_cast<int>(std::trunc(fy));
    if (kernel == TResampleKernel::Bilinear) {
        const int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
        const float dx = fx - x0, dy = fy - y0;
        auto v = [&](int i, int j) { return plane.GetValue(i, j); };
        return (v(x0, y0) * (1 - dx) + v(x1, y0) * dx) * (1 - dy) +
               (v(x0, y1) * (1 - dx) + v(x1, y1) * dx) * dy;
    }
    float sum = 0;
    for (int i = y0 - 1; i <= y0 + 2; ++i)
        for (int j = x0 - 1; j <= x0 + 2; ++j) {
            const float v = plane.GetValue(j >= 0 && j < w ? j : x0, i >= 0 && i < h ? i : y0);
            if (kernel == TResampleKernel::BSpline) {
                const double kx = BSplineColumn(j - x0 + 1, static_cast<double>(fx) - x0);
                const double ky = BSplineRow(i - y0 + 1, static_cast<double>(fy) - y0);
                sum = static_cast<float>(sum + v * kx * ky);
            } else {
                const float kx = CubicWeight(kernel, std::fabs(fx - static_cast<float>(j)));
                const float ky = CubicWeight(kernel, std::fabs(fy - static_cast<float>(i)));
                sum = sum + v * kx * ky;
            }
        }
    return sum;
}

std::unique_ptr<TDataContainer> Resized(const TDataContainer& plane, TResampleKernel kernel, int tw,
                                        int th, int threads = 2) {
    return ResizeGrey(plane, {kernel, tw, th}, TProgress(), threads);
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
                EXPECT_TRUE(SamplesAre(*result, 1, [&](int x, int y, int) {
                    return Plain(*plane, kernel, s.TW, s.TH, x, y);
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
    // Target (1, 0) samples fx = 0.5; from fx = 1 on, x1 is held at the last column (and y1 at
    // the last row), so (3, 3) gives 300.
    const float expected[4][4] = {
        {0, 50, 100, 100}, {100, 150, 200, 200}, {200, 250, 300, 300}, {200, 250, 300, 300}};
    const auto result = Resized(plane, TResampleKernel::Bilinear, 4, 4);
    ASSERT_TRUE(result);
    EXPECT_TRUE(SamplesAre(*result, 1, [&](int x, int y, int) { return expected[y][x]; }));
}

TEST(Resize, NearestNeighbourTakesTheRoundedSourcePosition) {
    // At 50 % target (x, y) takes source (2x, 2y): (1, 1) takes (2, 2).
    const auto plane = RandomGrey(10, 8);
    const auto half = Resized(*plane, TResampleKernel::NearestNeighbor, 5, 4);
    ASSERT_TRUE(half);
    EXPECT_TRUE(
        SamplesAre(*half, 1, [&](int x, int y, int) { return plane->GetValue(2 * x, 2 * y); }));
    // 5 to 2: target 1 samples 2.5, which rounds to the even 2.
    const auto row = RandomGrey(5, 1);
    const auto two = Resized(*row, TResampleKernel::NearestNeighbor, 2, 1);
    ASSERT_TRUE(two);
    EXPECT_EQ(two->GetValue(1, 0), row->GetValue(2, 0));
}

// The weights sum to 1 only up to single-precision rounding, so a constant comes back exactly
// only under nearest neighbour. Over a wide sweep of sizes the deviation stayed within these units
// of the level's last place: bilinear 2, B-spline 4, Bicubic and Lagrange 8, Mitchell 33 (8/9 is
// inexact and the terms of its outer piece cancel, so its weights round worst).
TEST(Resize, AConstantStaysConstantUpToTheRoundingOfTheWeights) {
    struct TBound {
        TResampleKernel Kernel;
        float Units;
    };
    const TBound bounds[] = {{TResampleKernel::NearestNeighbor, 0}, {TResampleKernel::Bilinear, 2},
                             {TResampleKernel::Bicubic, 8},         {TResampleKernel::Mitchell, 33},
                             {TResampleKernel::Lagrange, 8},        {TResampleKernel::BSpline, 4}};
    for (const float level : {1.0f, 1000.25f, 65535.0f}) {
        const float unit = std::nextafter(level, 1e30f) - level;
        for (const TBound& b : bounds) {
            float worst = 0;
            for (int w = 1; w <= 30; ++w)
                for (int h : {1, 3, 7}) {
                    TDataContainer plane(w, h);
                    std::fill(plane.Data(), plane.Data() + w * h, level);
                    for (int tw = 1; tw <= 50; ++tw)
                        for (int th : {2, 9}) {
                            const auto result = Resized(plane, b.Kernel, tw, th);
                            ASSERT_TRUE(result);
                            for (int i = 0; i < tw * th; ++i)
                                worst =
                                    std::max(worst, std::fabs(result->Data()[i] - level) / unit);
                        }
                }
            EXPECT_LE(worst, b.Units)
                << "level " << level << ", kernel " << static_cast<int>(b.Kernel);
            if (b.Kernel == TResampleKernel::Mitchell) {
                EXPECT_GT(worst, 8);
            }
        }
    }
}

// Bicubic and Lagrange interpolate: at a whole source position the weights are -0, 1, 0, 0 and
// the sample comes back exactly. Mitchell and the B-spline smooth (their weights there are
// 1/18, 8/9, 1/18 and 1/6, 2/3, 1/6), so they do not.
TEST(Resize, InterpolatingKernelsKeepTheSamplesAtWholeSourcePositions) {
    const auto plane = RandomGrey(21, 13);
    for (TResampleKernel kernel :
         {TResampleKernel::Bilinear, TResampleKernel::Bicubic, TResampleKernel::Lagrange,
          TResampleKernel::Mitchell, TResampleKernel::BSpline}) {
        const auto result = Resized(*plane, kernel, 42, 26);
        ASSERT_TRUE(result);
        int kept = 0;
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 21; ++x)
                kept += result->GetValue(2 * x, 2 * y) == plane->GetValue(x, y);
        const bool interpolates =
            kernel != TResampleKernel::Mitchell && kernel != TResampleKernel::BSpline;
        EXPECT_EQ(kept, interpolates ? 21 * 13 : 0) << "kernel " << static_cast<int>(kernel);
    }
}

// A missing neighbour is replaced by column x0 (row y0), not by the nearest edge and not left out.
// Doubling a 4 x 4 plane, with Bicubic k(0.5) = 0.625, k(1.5) = -0.125 and Lagrange
// k(0.5) = 0.5625, k(1.5) = -0.0625 (all exact in binary):
// - a 1 at (0, 0), target (1, 1): x0 = y0 = 0, the neighbours -1 read column and row 0, so the
//   result is (k(1.5) + k(0.5))² = 0.25;
// - a 1 at (3, 3), target (5, 5): x0 = y0 = 2, the neighbours 4 read column and row 2 (0), so the
//   result is k(0.5)², where the nearest edge would give 0.25 again.
TEST(Resize, MissingNeighboursAreReplacedByTheColumnAndRowOfTheSourcePosition) {
    struct TCase {
        TResampleKernel Kernel;
        int Source, Target;
        float Expected;
    };
    const TCase cases[] = {{TResampleKernel::Bicubic, 0, 1, 0.25f},
                           {TResampleKernel::Lagrange, 0, 1, 0.25f},
                           {TResampleKernel::Bicubic, 3, 5, 0.625f * 0.625f},
                           {TResampleKernel::Lagrange, 3, 5, 0.5625f * 0.5625f}};
    for (const TCase& c : cases) {
        TDataContainer plane(4, 4);
        plane.SetValue(c.Source, c.Source, 1);
        const auto result = Resized(plane, c.Kernel, 8, 8);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->GetValue(c.Target, c.Target), c.Expected)
            << "kernel " << static_cast<int>(c.Kernel) << ", target " << c.Target;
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
