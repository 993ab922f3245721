// A star stays where it belongs: its centroid is carried through a resize to (c + 0.5) s - 0.5
// and through a turn to the turned place, by every kernel, to a hundredth of a pixel.
#include "geometry/Resize.h"
#include "geometry/Rotate.h"

#include "GeometryPlanes.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace qv;
using namespace qv::test;

namespace {

constexpr double Sky = 1000;
constexpr double Sigma = 1.5;

struct TPoint {
    double X, Y;
};

// A Gaussian star of 20000 at its peak centred on `star`, on a flat sky.
std::unique_ptr<TDataContainer> StarField(int w, int h, TPoint star) {
    auto plane = std::make_unique<TDataContainer>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double r2 = (x - star.X) * (x - star.X) + (y - star.Y) * (y - star.Y);
            plane->SetValue(x, y, static_cast<float>(Sky + 20000 * std::exp(-r2 / (2 * Sigma * Sigma))));
        }
    return plane;
}

// The intensity centroid above the sky in a window of half.X columns and half.Y rows either side
// of `near`.
TPoint Centroid(const TDataContainer& plane, TPoint near, TPoint half) {
    double sum = 0, sx = 0, sy = 0;
    const int x0 = static_cast<int>(std::lround(near.X)), y0 = static_cast<int>(std::lround(near.Y));
    const int hx = static_cast<int>(std::ceil(half.X)), hy = static_cast<int>(std::ceil(half.Y));
    for (int y = y0 - hy; y <= y0 + hy; ++y)
        for (int x = x0 - hx; x <= x0 + hx; ++x) {
            const double v = plane.GetValue(x, y) - Sky;
            sum += v;
            sx += v * x;
            sy += v * y;
        }
    return {sx / sum, sy / sum};
}

void ExpectAt(const TDataContainer& plane, TPoint expected, TPoint half) {
    const TPoint c = Centroid(plane, expected, half);
    EXPECT_NEAR(c.X, expected.X, 0.01);
    EXPECT_NEAR(c.Y, expected.Y, 0.01);
}

constexpr TPoint Star{30.37, 27.81};

TEST(StarPosition, AResizeCarriesTheCentroidToItsScaledPlace) {
    const auto field = StarField(64, 56, Star);
    struct TScale {
        double X, Y;
    };
    for (const TScale s : {TScale{2, 2}, TScale{0.5, 0.5}, TScale{3, 3}, TScale{3, 0.5}})
        for (TResampleKernel kernel : AllKernels) {
            // At an even reduction a nearest neighbour picks one of two samples equally near
            // the target's centre: the image moves by a quarter of a source pixel by nature.
            if (kernel == TResampleKernel::NearestNeighbor && (s.X < 1 || s.Y < 1)) continue;
            SCOPED_TRACE(testing::Message() << "scale " << s.X << " x " << s.Y << ", kernel "
                                            << static_cast<int>(kernel));
            const int tw = static_cast<int>(64 * s.X), th = static_cast<int>(56 * s.Y);
            const auto resized = ResizeGrey(*field, {kernel, tw, th}, TProgress());
            ASSERT_TRUE(resized);
            const TPoint expected{(Star.X + 0.5) * s.X - 0.5, (Star.Y + 0.5) * s.Y - 0.5};
            ExpectAt(*resized, expected, {7 * Sigma * s.X, 7 * Sigma * s.Y});
        }
}

// A nearest neighbour moves each sample by up to half a pixel at other angles, so the turns are
// checked with the kernels that interpolate or smooth.
TEST(StarPosition, ATurnAndItsInverseCarryTheCentroidAndBringItBack) {
    const int w = 64, h = 56;
    const auto field = StarField(w, h, Star);
    for (const double angle : {23.5, -61.2})
        for (TResampleKernel kernel : AllKernels) {
            if (kernel == TResampleKernel::NearestNeighbor) continue;
            SCOPED_TRACE(testing::Message() << angle << " degrees, kernel "
                                            << static_cast<int>(kernel));
            // Clockwise on the screen (y down): offset (ox, oy) from the centre turns to
            // (ox c - oy s, ox s + oy c) with the angle's own sine and cosine.
            const double a = angle * std::numbers::pi / 180;
            const TPoint offset{Star.X - (w - 1) / 2.0, Star.Y - (h - 1) / 2.0};
            const auto turned = RotateGrey(*field, {angle, kernel}, TProgress());
            ASSERT_TRUE(turned);
            const double cx = (turned->Width() - 1) / 2.0, cy = (turned->Height() - 1) / 2.0;
            ExpectAt(*turned,
                     {cx + offset.X * std::cos(a) - offset.Y * std::sin(a),
                      cy + offset.X * std::sin(a) + offset.Y * std::cos(a)},
                     {11, 11});
            const auto back = RotateGrey(*turned, {-angle, kernel}, TProgress());
            ASSERT_TRUE(back);
            ExpectAt(*back,
                     {(back->Width() - 1) / 2.0 + offset.X, (back->Height() - 1) / 2.0 + offset.Y},
                     {11, 11});
        }
}

} // namespace
