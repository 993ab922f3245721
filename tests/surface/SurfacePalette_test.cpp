// The four colour ramps of the surface plot.
#include "surface/SurfacePalette.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace qv;

TEST(SurfacePalette, RampsPassThroughTheirFixedColours) {
    struct TCase {
        TSurfaceRamp Ramp;
        // The order must match the entries array below, since both are read with the same index.
        std::array<TRGB8, 5> At; // entries 0, 64, 128, 192, 255
    } cases[] = {
        {TSurfaceRamp::GreenToRed,
         {{{0, 128, 0}, {131, 255, 66}, {255, 255, 0}, {255, 62, 31}, {255, 0, 0}}}},
        {TSurfaceRamp::Fire,
         {{{255, 0, 0}, {255, 96, 0}, {255, 192, 0}, {255, 255, 66}, {255, 255, 255}}}},
        {TSurfaceRamp::Rainbow,
         {{{128, 0, 128}, {66, 66, 223}, {0, 255, 0}, {255, 193, 0}, {255, 0, 0}}}},
        {TSurfaceRamp::Chroma,
         {{{143, 9, 228}, {254, 76, 52}, {113, 245, 25}, {1, 177, 204}, {141, 11, 230}}}},
    };
    const int entries[] = {0, 64, 128, 192, 255};
    for (const TCase& c : cases) {
        const TSurfacePalette p = BuildPalette(c.Ramp);
        for (int k = 0; k < 5; ++k) {
            const TRGB8 e = p[entries[k]];
            // The channels are cast to int because a stream would print byte values as characters.
            EXPECT_EQ(e, c.At[k]) << RampName(c.Ramp) << " entry " << entries[k] << ": "
                                  << int(e.Red) << "," << int(e.Green) << "," << int(e.Blue);
        }
    }
}

TEST(SurfacePalette, EveryEntryStepsSmoothlyAndChromaClosesTheCircle) {
    for (const TSurfaceRamp ramp : {TSurfaceRamp::GreenToRed, TSurfaceRamp::Fire,
                                    TSurfaceRamp::Rainbow, TSurfaceRamp::Chroma}) {
        const TSurfacePalette p = BuildPalette(ramp);
        // Starts at 1 because each entry is compared with the one before it. Fire's blue climbs
        // 189 over its last 63 entries, 3 a step, so the limit of 4 leaves room for rounding but
        // catches a jump where two stretches meet.
        for (int i = 1; i < 256; ++i) {
            EXPECT_LE(std::abs(p[i].Red - p[i - 1].Red), 4) << RampName(ramp) << " " << i;
            EXPECT_LE(std::abs(p[i].Green - p[i - 1].Green), 4) << RampName(ramp) << " " << i;
            EXPECT_LE(std::abs(p[i].Blue - p[i - 1].Blue), 4) << RampName(ramp) << " " << i;
        }
    }
    // Between fixed colours the entries run straight: halfway is the rounded mean.
    const TSurfacePalette fire = BuildPalette(TSurfaceRamp::Fire);
    // Entry 32 is midway between entries 0 and 64, so green is (0 + 96) / 2 = 48.
    EXPECT_EQ(fire[32], (TRGB8{255, 48, 0}));
    EXPECT_EQ(fire[224], (TRGB8{255, 255, 162})); // 66 + 189 x 32 / 63 = 162.0
    const TSurfacePalette chroma = BuildPalette(TSurfaceRamp::Chroma);
    // Red ends at 141 against 143 at the start, and blue at 230 against 228. Both differences are
    // exactly the 2 allowed, so the highest and lowest points get nearly the same colour.
    EXPECT_LE(std::abs(chroma[255].Red - chroma[0].Red), 2);
    EXPECT_LE(std::abs(chroma[255].Blue - chroma[0].Blue), 2);
}
