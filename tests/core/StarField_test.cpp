/*
 * Checks the synthetic star field generator and its FITS writer. MakeStarField turns a set of
 * parameters into pixels and a list of the stars it placed, and the tests hold the one against the
 * other. They cover repeatability by seed, star positions and sky level, sizes that are refused or
 * too small for stars, and a round trip through a file. Random fields can be tested exactly
 * because the seed fixes them; the noise checks use bounds in standard deviations.
 */
#include "core/FITS.h"
#include "core/StarField.h"
#include "support/FitsVerify.h"
#include "support/TempDir.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numeric>

using namespace qv;

namespace {

// StarCount stays at its default, which lets the generator derive the number from the area: 300 x
// 200 pixels / 6000 gives 10 stars.
TStarFieldParams SmallField(std::uint32_t seed) {
    TStarFieldParams p;
    p.Width = 300;
    p.Height = 200;
    p.Seed = seed;
    return p;
}

} // namespace

TEST(StarField, TheSameSeedGivesTheSameFieldAndAnotherSeedAnother) {
    const TStarField a = MakeStarField(SmallField(7));
    const TStarField b = MakeStarField(SmallField(7));
    const TStarField c = MakeStarField(SmallField(8));
    ASSERT_EQ(a.Pixels.size(), 300u * 200u);
    EXPECT_EQ(a.Pixels, b.Pixels);
    EXPECT_EQ(a.Stars, b.Stars);
    EXPECT_NE(a.Pixels, c.Pixels);
    EXPECT_NE(a.Stars, c.Stars);
    EXPECT_EQ(a.Stars.size(), 10u); // one star per 6000 pixels
}

// Each star's brightest pixel lies on the pixel nearest its centre or next to it, and the sky
// between the stars sits at the background level with photon noise.
TEST(StarField, StarsAreWhereTheGeneratorSaysOnANoisySky) {
    TStarFieldParams p = SmallField(3);
    p.StarCount = 25;
    const TStarField field = MakeStarField(p);
    ASSERT_EQ(field.Stars.size(), 25u);
    for (const TSyntheticStar& star : field.Stars) {
        // Starting at -1 lets even a sample of 0 count as the first maximum.
        int bestX = 0, bestY = 0, best = -1;
        const int cx = static_cast<int>(std::lround(star.X));
        const int cy = static_cast<int>(std::lround(star.Y));
        // The window reaches 4 pixels each way without a bounds check, so it depends on the
        // generator keeping stars away from the edges.
        for (int y = cy - 4; y <= cy + 4; ++y)
            for (int x = cx - 4; x <= cx + 4; ++x)
                if (field.At(x, y) > best) best = field.At(bestX = x, bestY = y);
        // A centre at 50.4 accepts pixels 50 and 51 but not 49: noise may favour the neighbour,
        // but no more.
        EXPECT_LE(std::abs(bestX - star.X), 1.0) << star.X << ", " << star.Y;
        EXPECT_LE(std::abs(bestY - star.Y), 1.0) << star.X << ", " << star.Y;
        // Photon noise has a deviation of the square root of the level. For a background of 400
        // the peak must exceed 400 + 10 * 20 = 600.
        EXPECT_GT(best, p.Background + 10 * std::sqrt(p.Background));
    }

    // A corner is kept free of stars by the margin.
    std::vector<double> sky;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            sky.push_back(field.At(x, y));
    const double mean = std::accumulate(sky.begin(), sky.end(), 0.0) / sky.size();
    // The mean of 25 pixels scatters five times less than one pixel. A background of 400 allows 4
    // * sqrt(400 / 25) = 16 either way.
    EXPECT_NEAR(mean, p.Background, 4 * std::sqrt(p.Background / sky.size()));
}

TEST(StarField, SizesOutOfRangeGiveAnEmptyField) {
    // The last pair makes 400 million pixels, which still fits a 32-bit int, so it is refused for
    // its size and not through overflow.
    for (auto [w, h] : {std::pair{0, 10}, {10, -1}, {20000, 20000}}) {
        TStarFieldParams p;
        p.Width = w;
        p.Height = h;
        EXPECT_TRUE(MakeStarField(p).Pixels.empty()) << w << " x " << h;
    }
    // Too small for a star to keep clear of the edges: sky alone.
    TStarFieldParams tiny;
    tiny.Width = tiny.Height = 8;
    const TStarField field = MakeStarField(tiny);
    EXPECT_EQ(field.Pixels.size(), 64u);
    EXPECT_TRUE(field.Stars.empty());
}

TEST(StarField, WritesAFITSFileThatReadsBackSampleForSample) {
    test::TTempDir dir;
    const TStarField field = MakeStarField(SmallField(11));
    TRecordingSink sink;
    ASSERT_EQ(WriteStarFieldFITS(sink, dir.File("sky.fits"), field), 0);
    EXPECT_TRUE(test::PassesFitsVerify(dir.File("sky.fits")));
    TFITSHeader header;
    TFITSBuffer buffer;
    ASSERT_EQ(ReadFITS(sink, dir.File("sky.fits"), header, buffer), 0);
    EXPECT_TRUE(sink.Texts().empty());
    EXPECT_EQ(buffer.Layout.BitPix, 16);
    // Fatal, because the comparison below reads as many words from the buffer as the field has
    // pixels.
    ASSERT_EQ(buffer.Layout.Width, 300);
    ASSERT_EQ(buffer.Layout.Height, 200);
    EXPECT_TRUE(std::equal(field.Pixels.begin(), field.Pixels.end(), buffer.Words()));
    EXPECT_EQ(GetIntKeyword(sink, header, "NSTARS"), static_cast<int>(field.Stars.size()));
}
