// Rotate against the turns whose results are known exactly and against the doubled-coordinate
// arithmetic written out plainly here.
#include "geometry/Rotate.h"

#include "GeometryPlanes.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <numbers>

using namespace qv;
using namespace qv::test;

namespace {

// Where target pixel (x, y) of a turn by angle reads, or false outside the source.
struct TSourcePixel {
    // When this is false the test expects 0 for the target pixel, and X and Y are not used to
    // index the source.
    bool Inside;
    int X, Y;
};

// The turn about the centres of the image and of the canvas, ((W - 1) / 2, (H - 1) / 2) and
// ((W' - 1) / 2, (H' - 1) / 2), written out for one target pixel.
class TPlainRotation {
public:
    // Size and mapping come from one sine and cosine, so these are set before the canvas is
    // measured. Each product is rounded on its own before the sum: 100 x 100 by 45 gives 70.71
    // twice, so 71 + 71 = 142, where rounding the sum of 141.42 would give 141.
    TPlainRotation(int w, int h, double angle) : FW(w), FH(h) {
        // The sign is turned round because Source maps backwards, from the target to the image,
        // and so has to undo the clockwise turn.
        const double theta = -angle * std::numbers::pi / 180;
        FS = std::sin(theta);
        FC = std::cos(theta);
        Width = std::abs(static_cast<int>(std::nearbyint(h * FS))) +
                std::abs(static_cast<int>(std::nearbyint(w * FC)));
        Height = std::abs(static_cast<int>(std::nearbyint(w * FS))) +
                 std::abs(static_cast<int>(std::nearbyint(h * FC)));
    }

    // The source position target pixel (x, y) reads.
    std::pair<double, double> Source(int x, int y) const {
        // Dividing by 2.0 keeps the half pixel that an even side puts in its centre. For a 7 x 5
        // image turned by 90 the canvas is 5 x 7; target (0, 0) has dx = -2 and dy = -3 and reads
        // (3 - 3, 2 + 2) = (0, 4), the bottom left sample.
        const double dx = x - (Width - 1) / 2.0, dy = y - (Height - 1) / 2.0;
        return {(FW - 1) / 2.0 + dx * FC - dy * FS, (FH - 1) / 2.0 + dx * FS + dy * FC};
    }

    int Width, Height;

private:
    int FW, FH;
    // Sine and cosine of the negated angle. The canvas size takes absolute values and does not
    // depend on the sign, but Source does.
    double FS, FC;
};

// The plane's type picks the function at compile time, so the branch for the other type is never
// instantiated. Nearest neighbour is the default because it copies samples, which lets Reads
// compare without a tolerance.
template <class TPlane>
std::unique_ptr<TPlane> Rotated(const TPlane& plane, double angle, int threads = 2,
                                TResampleKernel kernel = TResampleKernel::NearestNeighbor) {
    if constexpr (std::is_same_v<TPlane, TDataContainer>)
        return RotateGrey(plane, {angle, kernel}, TProgress(), threads);
    else
        return RotateColour(plane, {angle, kernel}, TProgress(), threads);
}

// The rotation of plane reads source (where(x, y)), or gives 0 where that is outside.
template <class TPlane>
::testing::AssertionResult Reads(const TPlane& result, const TPlane& plane,
                                 const std::function<TSourcePixel(int, int)>& where) {
    constexpr int channels = std::is_same_v<TPlane, TDataContainer> ? 1 : 3;
    return SamplesAre(result, channels, [&](int x, int y, int c) {
        // The samples of a colour pixel lie side by side in the row, so channel 1 of pixel 4 is at
        // 3 * 4 + 1 = 13. The place is looked up again for each channel, so `where` must give the
        // same answer every time.
        const TSourcePixel p = where(x, y);
        return p.Inside ? plane.Row(p.Y)[channels * p.X + c] : 0.0f;
    });
}

// The sine of a full turn in floating point is not quite 0, yet the result must equal the source
// exactly, with no row or column gained or lost.
TEST(Rotate, NoTurnAndAFullTurnChangeNothing) {
    for (const auto& [w, h] : {std::pair{7, 5}, std::pair{64, 33}, std::pair{1, 1}})
        for (double angle : {0.0, 360.0, -360.0}) {
            SCOPED_TRACE(testing::Message() << w << "x" << h << " by " << angle);
            const auto grey = RandomGrey(w, h);
            const auto colour = RandomColour(w, h);
            const auto g = Rotated(*grey, angle);
            const auto c = Rotated(*colour, angle);
            ASSERT_TRUE(g && c);
            ASSERT_EQ(g->Width(), w);
            ASSERT_EQ(g->Height(), h);
            ASSERT_EQ(c->Width(), w);
            auto same = [](int x, int y) { return TSourcePixel{true, x, y}; };
            EXPECT_TRUE(Reads(*g, *grey, same));
            EXPECT_TRUE(Reads(*c, *colour, same));
        }
}

// Where target pixel (x, y) of a quarter turn comes from in a w x h image: clockwise (90) the
// left column, read bottom to top, becomes the top row.
TSourcePixel QuarterTurnSource(int quarters, int w, int h, int x, int y) {
    // In C++ the remainder keeps the sign of the dividend, so -1 % 4 is -1; adding 4 and reducing
    // again gives 3. A turn by -90 thus shares its case with one by 270, and -3 shares case 1 with
    // a turn by 90.
    switch ((quarters % 4 + 4) % 4) {
    case 0:
        return {true, x, y};
    case 1:
        return {true, y, h - 1 - x};
    case 2:
        return {true, w - 1 - x, h - 1 - y};
    // Three quarters clockwise, or one anticlockwise: target (x, 0) reads (w - 1, x), so the right
    // column, read top to bottom, becomes the top row.
    default:
        return {true, w - 1 - y, x};
    }
}

// Turns by multiples of 90 degrees move every sample of every size to its exact turned place,
// whatever the kernel, and four quarter turns give the image back.
template <class TPlane> void CheckQuarterTurns(const TPlane& plane) {
    const int w = plane.Width(), h = plane.Height();
    for (TResampleKernel kernel : AllKernels)
        for (int quarters : {1, 2, 3, -1, -2, -3}) {
            SCOPED_TRACE(testing::Message() << w << "x" << h << " by " << 90 * quarters
                                            << ", kernel " << static_cast<int>(kernel));
            const auto turned = Rotated(plane, 90.0 * quarters, 2, kernel);
            ASSERT_TRUE(turned);
            // Compared with 0 and not with 1, because -1 % 2 is -1 and a turn by -90 swaps the
            // sides as well.
            const bool across = quarters % 2 != 0;
            ASSERT_EQ(turned->Width(), across ? h : w);
            ASSERT_EQ(turned->Height(), across ? w : h);
            EXPECT_TRUE(Reads(*turned, plane, [&](int x, int y) {
                return QuarterTurnSource(quarters, w, h, x, y);
            }));
        }
    // The first turn uses nearest neighbour and the other three bicubic. Any rounding in one turn
    // would be carried into the next and show up in the exact comparison at the end.
    auto turned = Rotated(plane, 90);
    for (int i = 0; i < 3; ++i)
        turned = Rotated(*turned, 90, 2, TResampleKernel::Bicubic);
    ASSERT_TRUE(turned);
    EXPECT_TRUE(Reads(*turned, plane, [](int x, int y) { return TSourcePixel{true, x, y}; }));
}

// The sizes mix odd and even sides because an even side has its centre between two pixels: 8 x 6
// turns about (3.5, 2.5), 7 x 5 about (3, 2).
TEST(Rotate, QuarterTurnsAreExactPermutations) {
    for (const auto& [w, h] : {std::pair{1, 1}, std::pair{7, 5}, std::pair{97, 61},
                               std::pair{8, 6}, std::pair{5, 8}, std::pair{64, 33}}) {
        CheckQuarterTurns(*RandomGrey(w, h));
        CheckQuarterTurns(*RandomColour(w, h));
    }
}

TEST(Rotate, EighthTurnOfASquareLeavesTheCornersEmpty) {
    TDataContainer plane(100, 100);
    // With every source sample at 1, a 0 in the result can only come from a target pixel that
    // reads outside the square.
    std::fill(plane.Data(), plane.Data() + 100 * 100, 1.0f);
    EXPECT_EQ(RotatedSize(100, 100, 45), (TRotatedSize{142, 142}));
    const auto result = Rotated(plane, 45);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->Width(), 142);
    ASSERT_EQ(result->Height(), 142);
    // Besides the four corners, (20, 20) is empty too: it lies 50.5 left of and above the centre
    // (70.5, 70.5), which maps to a source x of 49.5 - 71.4 = -21.9.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{141, 0}, std::pair{0, 141},
                               std::pair{141, 141}, std::pair{20, 20}})
        EXPECT_EQ(result->GetValue(x, y), 0) << "at (" << x << ", " << y << ")";
    EXPECT_EQ(result->GetValue(71, 71), 1);
}

TEST(Rotate, AnyAngleReadsWhereThePlainArithmeticSays) {
    struct TCase {
        int W, H;
        double Angle;
    };
    // Small and nearly trivial turns are included on purpose. 50 x 50 by 0.01 keeps its size, as
    // 50 sin(0.01°) is about 0.009 and rounds to 0, while 1 x 1 by 45 grows to 2 x 2 because 0.71
    // rounds up to 1 in each product.
    const TCase cases[] = {{7, 5, 30},     {64, 48, -17.25}, {65, 47, 123.4}, {33, 80, 271.9},
                           {50, 50, 0.01}, {31, 17, 359.99}, {1, 1, 45},      {3, 200, -135.5},
                           {400, 300, 30}, {301, 199, -77.7}};
    for (const TCase& c : cases) {
        const TPlainRotation plain(c.W, c.H, c.Angle);
        const auto grey = RandomGrey(c.W, c.H);
        const auto colour = RandomColour(c.W, c.H);
        for (TResampleKernel kernel : AllKernels)
            for (int threads : {1, 2}) {
                SCOPED_TRACE(testing::Message() << c.W << "x" << c.H << " by " << c.Angle
                                                << ", kernel " << static_cast<int>(kernel)
                                                << ", " << threads << " threads");
                const auto g = Rotated(*grey, c.Angle, threads, kernel);
                const auto rgb = Rotated(*colour, c.Angle, threads, kernel);
                ASSERT_TRUE(g && rgb);
                ASSERT_EQ(g->Width(), plain.Width);
                ASSERT_EQ(g->Height(), plain.Height);
                ASSERT_EQ(rgb->Width(), plain.Width);
                ASSERT_EQ(rgb->Height(), plain.Height);
                // The inner lambda is used after the outer call has returned, so it copies
                // `channels`, a parameter of that call. The plane is a reference to *grey or
                // *colour, which live until the end of the case.
                auto expected = [&](const auto& plane, int channels) {
                    return [&, channels](int x, int y, int ch) {
                        const auto [fx, fy] = plain.Source(x, y);
                        return PlainSample(plane, channels, kernel, fx, fy, ch);
                    };
                };
                EXPECT_TRUE(SamplesNear(*g, 1, 0.05, expected(*grey, 1)));
                EXPECT_TRUE(SamplesNear(*rgb, 3, 0.05, expected(*colour, 3)));
            }
    }
}

TEST(Rotate, ProgressRisesToOneHundredOnceAndACancelGivesNoPlane) {
    const auto plane = RandomGrey(300, 200);
    TRecordedProgress done;
    ASSERT_TRUE(RotateGrey(*plane, {30}, done.Progress(), 2));
    ASSERT_FALSE(done.Percents.empty());
    // Equal neighbours pass as sorted, so a percentage below 100 may repeat; only 100 is held to a
    // single report.
    EXPECT_TRUE(std::is_sorted(done.Percents.begin(), done.Percents.end()));
    EXPECT_EQ(done.Percents.back(), 100);
    EXPECT_EQ(std::count(done.Percents.begin(), done.Percents.end(), 100), 1);

    TRecordedProgress cancelled;
    cancelled.CancelAt = 30;
    // A cancelled turn must give a null plane, not a partly filled one, and must not report 100.
    EXPECT_FALSE(RotateGrey(*plane, {30}, cancelled.Progress(), 2));
    EXPECT_LT(cancelled.Percents.back(), 100);
}

} // namespace
