#include "combine/ColourSpaces.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace qv;

namespace {

TEST(ColourSpaces, HSVGivesTheHueOfEachSectorAndNoHueForGreys) {
    struct TCase {
        double R, G, B, H, S;
    };
    const TCase cases[] = {
        {1, 0, 0, 0, 1},       {1, 1, 0, 60, 1},      {0, 1, 0, 120, 1},
        {0, 1, 1, 180, 1},     {0, 0, 1, 240, 1},     {1, 0, 1, 300, 1}, // -60 + 360
        {0.5, 0.25, 0, 30, 1}, {0.8, 0.4, 0.6, 330, 0.5},
    };
    for (const TCase& c : cases) {
        const TColourTriple hsv = RGBToHSV(c.R, c.G, c.B);
        EXPECT_NEAR(hsv.A, c.H, 1e-12) << c.R << " " << c.G << " " << c.B;
        EXPECT_NEAR(hsv.B, c.S, 1e-12);
    }
    for (const double grey : {0.0, 0.3, 1.0}) {
        const TColourTriple hsv = RGBToHSV(grey, grey, grey);
        EXPECT_TRUE(std::isnan(hsv.A));
        EXPECT_EQ(hsv.B, 0);
        const TColourTriple back = HSVToRGB(hsv.A, hsv.B, 0.7);
        EXPECT_EQ(back.A, 0.7);
        EXPECT_EQ(back.B, 0.7);
        EXPECT_EQ(back.C, 0.7);
    }
    // A hue of exactly 360 is red's sector, not a seventh one.
    const TColourTriple red = HSVToRGB(360, 1, 0.5);
    EXPECT_EQ(red.A, 0.5);
    EXPECT_EQ(red.B, 0);
    EXPECT_EQ(red.C, 0);
}

TEST(ColourSpaces, HSVRoundTripIsExactToRounding) {
    for (int r = 0; r <= 20; ++r)
        for (int g = 0; g <= 20; ++g)
            for (int b = 0; b <= 20; ++b) {
                const double cr = r / 20.0, cg = g / 20.0, cb = b / 20.0;
                const TColourTriple hsv = RGBToHSV(cr, cg, cb);
                const TColourTriple back = HSVToRGB(hsv.A, hsv.B, hsv.C);
                ASSERT_NEAR(back.A, cr, 1e-12) << r << " " << g << " " << b;
                ASSERT_NEAR(back.B, cg, 1e-12) << r << " " << g << " " << b;
                ASSERT_NEAR(back.C, cb, 1e-12) << r << " " << g << " " << b;
            }
}

// The lightness of a grey, worked out here in long double from the sRGB and D65 definitions.
long double GreyLightness(long double c, long double exponent) {
    const long double linear =
        (c <= 0.04045L ? c / 12.92L : std::pow((c + 0.055L) / 1.055L, 2.4L)) * 100;
    const long double y = (0.2126L + 0.7152L + 0.0722L) * linear / 100;
    const long double f = y <= 0.008856L ? 7.787L * y + 16.0L / 116 : std::pow(y, exponent);
    return 116 * f - 16;
}

TEST(ColourSpaces, LabLightnessUsesTheExponent0_333) {
    for (const double c : {0.02, 0.04045, 0.1, 0.5, 0.9, 1.0}) {
        const TColourTriple lab = RGBToLab(c, c, c);
        EXPECT_NEAR(lab.A, static_cast<double>(GreyLightness(c, 0.333L)), 1e-9) << c;
        // Greys carry almost no colour.
        EXPECT_NEAR(lab.B, 0, 0.02) << c;
        EXPECT_NEAR(lab.C, 0, 0.02) << c;
    }
    // Mid grey: the historic exponent is visibly not a cube root.
    EXPECT_GT(std::fabs(RGBToLab(0.5, 0.5, 0.5).A - GreyLightness(0.5, 1.0L / 3)), 0.005);
    EXPECT_NEAR(RGBToLab(1, 1, 1).A, 100, 1e-9);
    // Saturated primaries have the sign of their opponent axes.
    EXPECT_GT(RGBToLab(1, 0, 0).B, 50);  // red: +a*
    EXPECT_LT(RGBToLab(0, 1, 0).B, -50); // green: -a*
    EXPECT_LT(RGBToLab(0, 0, 1).C, -50); // blue: -b*
}

TEST(ColourSpaces, LabRoundTripIsCloseOverDarkAndBrightColours) {
    // Not exact: 0.333 is not 1/3 and the matrices have four digits.
    double worst = 0;
    for (int r = 0; r <= 10; ++r)
        for (int g = 0; g <= 10; ++g)
            for (int b = 0; b <= 10; ++b) {
                const double c[3] = {r / 10.0, g / 10.0, b / 10.0};
                const TColourTriple lab = RGBToLab(c[0], c[1], c[2]);
                const TColourTriple back = LabToRGB(lab.A, lab.B, lab.C);
                worst = std::max({worst, std::fabs(back.A - c[0]), std::fabs(back.B - c[1]),
                                  std::fabs(back.C - c[2])});
            }
    EXPECT_LT(worst, 0.01);
    // The linear segments at the dark end (c <= 0.04045, t <= 0.008856).
    for (const double c : {0.0, 0.001, 0.01, 0.03}) {
        const TColourTriple lab = RGBToLab(c, c, c);
        const TColourTriple back = LabToRGB(lab.A, lab.B, lab.C);
        EXPECT_NEAR(back.A, c, 2e-4) << c;
        EXPECT_NEAR(back.B, c, 2e-4) << c;
        EXPECT_NEAR(back.C, c, 2e-4) << c;
    }
}

} // namespace
