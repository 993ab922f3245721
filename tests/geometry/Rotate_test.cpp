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
    bool Inside;
    int X, Y;
};

// The arithmetic for one target pixel, row by row from the bottom as the program's loop once ran.
class TPlainRotation {
public:
    TPlainRotation(int w, int h, double angle) : FW(w), FH(h) {
        const double theta = -angle * std::numbers::pi / 180;
        FS = std::sin(theta);
        FC = std::cos(theta);
        Width = std::abs(static_cast<int>(std::nearbyint(h * FS))) +
                std::abs(static_cast<int>(std::nearbyint(w * FC)));
        Height = std::abs(static_cast<int>(std::nearbyint(w * FS))) +
                 std::abs(static_cast<int>(std::nearbyint(h * FC)));
    }

    TSourcePixel Source(int x, int y) const {
        const int cx = FW / 2, cy = FH / 2;
        const int mx = (Width - FW) / 2, my = (Height - FH) / 2;
        const int X = 2 * (x - mx - cx) + 1, Y = 2 * (y - my - cy) + 1;
        const int u = static_cast<int>(std::nearbyint(X * FC - Y * FS));
        const int v = static_cast<int>(std::nearbyint(X * FS + Y * FC));
        const int sx = (u - 1) / 2 + cx, sy = (v - 1) / 2 + cy;
        return {0 <= sx && sx <= FW - 1 && 0 <= sy && sy <= FH - 1, sx, sy};
    }

    int Width, Height;

private:
    int FW, FH;
    double FS, FC;
};

template <class TPlane>
std::unique_ptr<TPlane> Rotated(const TPlane& plane, double angle, int threads = 2) {
    if constexpr (std::is_same_v<TPlane, TDataContainer>)
        return RotateGrey(plane, {angle}, TProgress(), threads);
    else
        return RotateColour(plane, {angle}, TProgress(), threads);
}

// The rotation of plane reads source (where(x, y)), or gives 0 where that is outside.
template <class TPlane>
::testing::AssertionResult Reads(const TPlane& result, const TPlane& plane,
                                 const std::function<TSourcePixel(int, int)>& where) {
    constexpr int channels = std::is_same_v<TPlane, TDataContainer> ? 1 : 3;
    return SamplesAre(result, channels, [&](int x, int y, int c) {
        const TSourcePixel p = where(x, y);
        return p.Inside ? plane.Row(p.Y)[channels * p.X + c] : 0.0f;
    });
}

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

TEST(Rotate, QuarterTurnsSwapTheSides) {
    // Clockwise (90): the left column, read bottom to top, becomes the top row; target (0, 0)
    // takes source (0, 1) of a 4 x 2 image.
    for (const auto& size : {std::pair{4, 2}, std::pair{9, 6}, std::pair{40, 27}}) {
        const int w = size.first, h = size.second; // named, so lambdas can capture them
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        const auto plane = RandomGrey(w, h);
        const auto cw = Rotated(*plane, 90);
        const auto ccw = Rotated(*plane, -90);
        ASSERT_TRUE(cw && ccw);
        EXPECT_EQ(RotatedSize(w, h, 90), (TRotatedSize{h, w}));
        ASSERT_EQ(cw->Width(), h);
        ASSERT_EQ(cw->Height(), w);
        ASSERT_EQ(ccw->Width(), h);
        ASSERT_EQ(ccw->Height(), w);
        if (w % 2 == 0 && h % 2 == 0) {
            EXPECT_TRUE(Reads(*cw, *plane, [h](int x, int y) {
                return TSourcePixel{true, y, h - 1 - x};
            }));
            EXPECT_TRUE(Reads(*ccw, *plane, [w](int x, int y) {
                return TSourcePixel{true, w - 1 - y, x};
            }));
        } else {
            // Odd sides turn about a pixel corner: checked against the plain arithmetic below.
            const TPlainRotation plain(w, h, 90);
            EXPECT_TRUE(Reads(*cw, *plane, [&](int x, int y) { return plain.Source(x, y); }));
        }
    }
    const auto small = RandomGrey(4, 2);
    EXPECT_EQ(Rotated(*small, 90)->GetValue(0, 0), small->GetValue(0, 1));
}

// A half turn mirrors both axes about the pixel corner (W div 2, H div 2): even sides reverse
// exactly; with an odd side target x takes W - 2 - x and the last column is 0 (rows likewise).
TEST(Rotate, HalfTurnReversesBothAxesAboutTheCentreCorner) {
    for (const auto& size :
         {std::pair{6, 4}, std::pair{5, 4}, std::pair{6, 3}, std::pair{5, 3}}) {
        const int w = size.first, h = size.second; // named, so lambdas can capture them
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        const auto plane = RandomColour(w, h);
        const auto result = Rotated(*plane, 180);
        ASSERT_TRUE(result);
        ASSERT_EQ(result->Width(), w);
        ASSERT_EQ(result->Height(), h);
        auto mirrored = [](int x, int size) { return size % 2 == 0 ? size - 1 - x : size - 2 - x; };
        EXPECT_TRUE(Reads(*result, *plane, [&](int x, int y) {
            const int sx = mirrored(x, w), sy = mirrored(y, h);
            return TSourcePixel{sx >= 0 && sy >= 0, sx, sy};
        }));
    }
}

TEST(Rotate, EighthTurnOfASquareLeavesTheCornersEmpty) {
    TDataContainer plane(100, 100);
    std::fill(plane.Data(), plane.Data() + 100 * 100, 1.0f);
    EXPECT_EQ(RotatedSize(100, 100, 45), (TRotatedSize{142, 142}));
    const auto result = Rotated(plane, 45);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->Width(), 142);
    ASSERT_EQ(result->Height(), 142);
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
    const TCase cases[] = {{7, 5, 30},     {64, 48, -17.25}, {65, 47, 123.4}, {33, 80, 271.9},
                           {50, 50, 0.01}, {31, 17, 359.99}, {1, 1, 45},      {3, 200, -135.5},
                           {400, 300, 30}, {301, 199, -77.7}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.W << "x" << c.H << " by " << c.Angle);
        const TPlainRotation plain(c.W, c.H, c.Angle);
        auto where = [&](int x, int y) { return plain.Source(x, y); };
        const auto grey = RandomGrey(c.W, c.H);
        const auto colour = RandomColour(c.W, c.H);
        for (int threads : {1, 2}) {
            const auto g = Rotated(*grey, c.Angle, threads);
            const auto rgb = Rotated(*colour, c.Angle, threads);
            ASSERT_TRUE(g && rgb);
            ASSERT_EQ(g->Width(), plain.Width);
            ASSERT_EQ(g->Height(), plain.Height);
            ASSERT_EQ(rgb->Width(), plain.Width);
            ASSERT_EQ(rgb->Height(), plain.Height);
            EXPECT_TRUE(Reads(*g, *grey, where));
            EXPECT_TRUE(Reads(*rgb, *colour, where));
        }
    }
}

TEST(Rotate, ProgressRisesToOneHundredOnceAndACancelGivesNoPlane) {
    const auto plane = RandomGrey(300, 200);
    TRecordedProgress done;
    ASSERT_TRUE(RotateGrey(*plane, {30}, done.Progress(), 2));
    ASSERT_FALSE(done.Percents.empty());
    EXPECT_TRUE(std::is_sorted(done.Percents.begin(), done.Percents.end()));
    EXPECT_EQ(done.Percents.back(), 100);
    EXPECT_EQ(std::count(done.Percents.begin(), done.Percents.end(), 100), 1);

    TRecordedProgress cancelled;
    cancelled.CancelAt = 30;
    EXPECT_FALSE(RotateGrey(*plane, {30}, cancelled.Progress(), 2));
    EXPECT_LT(cancelled.Percents.back(), 100);
}

} // namespace
