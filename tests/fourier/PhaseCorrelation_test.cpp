// Phase correlation recovers known whole-pixel shifts of a synthetic star field, both ways, and
// refuses planes it cannot correlate.
#include "core/StarField.h"
#include "fourier/FFT.h"
#include "fourier/PhaseCorrelation.h"

#include <atomic>
#include <gtest/gtest.h>

using namespace qv;

namespace {

constexpr int Side = 128;

const TStarField& Field() {
    static const TStarField field = [] {
        TStarFieldParams params;
        params.Width = 320;
        params.Height = 320;
        params.Seed = 7;
        params.StarCount = 40;
        return MakeStarField(params);
    }();
    return field;
}

// The a x a block about (cx, cy) of the field moved by (dx, dy) (its stars dx right, dy down),
// transformed.
TDataContainer Sample(int dx, int dy, int cx = 160, int cy = 160) {
    TDataContainer plane(Side, Side);
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x)
            plane.SetValue(x, y, Field().At(cx - Side / 2 + x - dx, cy - Side / 2 + y - dy));
    EXPECT_TRUE(ForwardFFT2D(plane));
    return plane;
}

} // namespace

TEST(PhaseCorrelation, RecoversKnownShiftsBothWays) {
    const TDataContainer reference = Sample(0, 0);
    const struct {
        int Dx, Dy;
    } cases[] = {{0, 0}, {3, 2}, {-3, -2}, {17, -9}, {-30, 25}, {1, 0}, {0, -1}, {45, 40}};
    for (const auto& c : cases) {
        int dx = 999, dy = 999;
        ASSERT_TRUE(PhaseShift(reference, Sample(c.Dx, c.Dy), dx, dy));
        EXPECT_EQ(dx, c.Dx) << c.Dx << "," << c.Dy;
        EXPECT_EQ(dy, c.Dy) << c.Dx << "," << c.Dy;
    }
}

TEST(PhaseCorrelation, RefusesMismatchedPlanesAndCancelledRuns) {
    const TDataContainer reference = Sample(0, 0);
    TDataContainer other(64, 64);
    int dx = 5, dy = 6;
    EXPECT_FALSE(PhaseShift(reference, other, dx, dy));
    TDataContainer oblong(Side, 64);
    EXPECT_FALSE(PhaseShift(oblong, oblong, dx, dy));
    const std::atomic<bool> stop{true};
    EXPECT_FALSE(PhaseShift(reference, Sample(3, 2), dx, dy, TProgress({}, &stop)));
    EXPECT_EQ(dx, 5);
    EXPECT_EQ(dy, 6);
}

TEST(PhaseCorrelation, BlankPlanesGiveTheLastEqualPeak) {
    // All of Q is 0, so every sample ties at 0 and the last one scanned, (a-1, a-1), wins: a
    // shift of one pixel each way.
    TDataContainer blank(Side, Side);
    ASSERT_TRUE(ForwardFFT2D(blank));
    int dx = 0, dy = 0;
    ASSERT_TRUE(PhaseShift(blank, blank, dx, dy));
    EXPECT_EQ(dx, 1);
    EXPECT_EQ(dy, 1);
}
