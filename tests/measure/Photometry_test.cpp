// Aperture photometry on synthetic star fields: stars of known total flux on a known sky, so the
// sums, backgrounds and magnitudes are known without the program's arithmetic.
#include "measure/Aperture.h"

#include "MeasureImages.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>

using namespace qv;
using namespace qv::test;

namespace {

struct TStar {
    int X = 0, Y = 0; // the pixel the star is centred on
    double Flux = 0;  // a multiple of 256 keeps every sample exact
};

// A flat sky with stars drawn as a 5 x 5 binomial profile (weights 1 4 6 4 1 each way, 256 in
// all): the whole flux lies within 3 pixels of the star's pixel.
TGreyPlane StarField(int width, int height, float sky, const std::vector<TStar>& stars) {
    TGreyPlane plane;
    plane.Width = width;
    plane.Height = height;
    plane.Samples.assign(std::size_t(width) * height, sky);
    const double b[] = {1, 4, 6, 4, 1};
    for (const TStar& s : stars)
        for (int j = -2; j <= 2; ++j)
            for (int i = -2; i <= 2; ++i)
                plane.Samples[std::size_t(s.Y + j) * width + (s.X + i)] +=
                    float(s.Flux * b[i + 2] * b[j + 2] / 256);
    return plane;
}

void Set(TGreyPlane& plane, int x, int y, float v) {
    plane.Samples[std::size_t(y) * plane.Width + x] = v;
}

void ExpectRelative(double actual, double expected, const char* what) {
    EXPECT_NEAR(actual, expected, 1e-6 * std::fabs(expected)) << what;
}

const TApertureRadii Radii{10, 20, 30};

} // namespace

TEST(Centroid, SymmetricStarLiesOnItsPixelsCentre) {
    const TGreyPlane plane = StarField(100, 80, 1000, {{50, 40, 25600}});
    for (const auto& [x, y] : {std::pair{50, 40}, {53, 38}, {47, 44}}) {
        const auto c = Centroid(plane, x, y, 10);
        ASSERT_TRUE(c) << x << "," << y;
        EXPECT_EQ(c->CX, 50.5f);
        EXPECT_EQ(c->CY, 40.5f);
    }
}

TEST(Centroid, OffCentreStarWeighsSamplesAboveThresholdOverTheBorderMean) {
    TGreyPlane plane = StarField(100, 80, 1000, {});
    Set(plane, 60, 40, 4000);
    Set(plane, 61, 40, 2000);
    Set(plane, 62, 40, 1050); // below 1.075 x the sky: no weight
    Set(plane, 61, 43, 1500);
    // Weights above the sky of 1000: 3000 at x 60, 1000 and 500 at x 61.
    const double cx = (60 * 3000.0 + 61 * 1000.0 + 61 * 500.0) / 4500 + 0.5;
    const double cy = (40 * 4000.0 + 43 * 500.0) / 4500 + 0.5;
    const auto c = Centroid(plane, 61, 41, 6);
    ASSERT_TRUE(c);
    EXPECT_FLOAT_EQ(c->CX, float(cx));
    EXPECT_FLOAT_EQ(c->CY, float(cy));
}

TEST(Centroid, FailsOutsideTheImageAndWhereNothingStandsOut) {
    const TGreyPlane plane = StarField(100, 80, 1000, {{50, 40, 25600}});
    EXPECT_FALSE(Centroid(plane, 5, 40, 10));  // box leaves on the left
    EXPECT_FALSE(Centroid(plane, 50, 75, 10)); // and at the bottom
    EXPECT_FALSE(Centroid(plane, 20, 20, 5));  // flat sky: no weight
    EXPECT_TRUE(Centroid(plane, 50, 40, 39));  // the box may reach the last row
}

TEST(OrderRadii, AnnulusKeepsClearOfTheAperture) {
    const struct {
        TApertureRadii In, Out;
    } cases[] = {
        {{10, 20, 30}, {10, 20, 30}}, {{10, 5, 30}, {10, 12, 30}},  {{10, 5, 7}, {10, 12, 14}},
        {{50, 20, 30}, {50, 52, 54}}, {{10, 20, 21}, {10, 20, 22}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OrderRadii(c.In), c.Out)
            << c.In.Aperture << " " << c.In.Inner << " " << c.In.Outer;
}

TEST(Photometry, NetCountsSkyAndMagnitudesMatchTheKnownStars) {
    // The standard, one 100 times brighter, one fainter; a hot pixel in the first's annulus.
    const std::vector<TStar> stars = {{50, 50, 25600}, {150, 50, 2560000}, {100, 120, 7680}};
    TGreyPlane plane = StarField(200, 170, 1000, stars);
    Set(plane, 50 + 25, 50, 60000);
    for (TBackgroundMethod method : {TBackgroundMethod::Median, TBackgroundMethod::Mode})
        for (bool partial : {true, false}) {
            const TPhotometrySettings settings{partial, method, 11.25};
            std::vector<TAperture> apertures;
            for (const TStar& s : stars)
                ASSERT_TRUE(
                    AddAperture(plane, apertures, s.X + 2, s.Y - 1, Radii, 0xFF0000, settings));
            ASSERT_EQ(apertures.size(), 3u);
            for (std::size_t i = 0; i < stars.size(); ++i) {
                const TAperture& a = apertures[i];
                EXPECT_EQ(a.CX, stars[i].X + 0.5f);
                EXPECT_EQ(a.CY, stars[i].Y + 0.5f);
                EXPECT_EQ(a.Colour, 0xFF0000u);
                ExpectRelative(a.Background, 1000, "sky");
                ExpectRelative(a.NetCount, stars[i].Flux, "net count");
                const double m = 11.25 - 2.5 * std::log10(stars[i].Flux / stars[0].Flux);
                ExpectRelative(a.Magnitude, m, "magnitude");
                ExpectRelative(a.SNR, std::sqrt(stars[i].Flux), "S/N");
                EXPECT_EQ(a.Flags, afNone);
            }
            EXPECT_EQ(apertures[0].Magnitude, 11.25);
            EXPECT_EQ(apertures[0].StdMagnitude, 11.25);
            EXPECT_NEAR(apertures[1].Magnitude, 11.25 - 5, 1e-12);
        }
}

TEST(Photometry, PartialPixelsWeighTheRingBetweenNineAndTenLinearly) {
    // A disc of ones on a sky of 0: the net count is the aperture's area.
    const int size = 80;
    const double xc = 40, yc = 40;
    TGreyPlane plane = StarField(size, size, 0, {});
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (std::hypot(x - xc, y - yc) < 15) Set(plane, x, y, 1);
    double inner = 0, ring = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double d = std::hypot(x - xc, y - yc);
            if (d < 9)
                inner += 1;
            else if (d < 10)
                ring += 10 - d;
        }
    for (bool partial : {false, true}) {
        std::vector<TAperture> apertures(1);
        apertures[0].CX = float(xc + 0.5);
        apertures[0].CY = float(yc + 0.5);
        ComputeApertures(plane, apertures, {partial, TBackgroundMethod::Median, 10});
        EXPECT_EQ(apertures[0].Background, 0);
        ExpectRelative(apertures[0].NetCount, partial ? inner + ring : inner, "area");
        // A sky of 0 without spread: the S/N is the star's own, the square root of its count.
        ExpectRelative(apertures[0].SNR, std::sqrt(apertures[0].NetCount), "S/N");
        EXPECT_EQ(apertures[0].Magnitude, 10);
    }
}

TEST(Photometry, ModeTakesThreeMediansLessTwiceTheClippedMean) {
    // A sky of 1000 and 1010 in alternate columns, with two cosmic-ray hits in the annulus.
    TGreyPlane plane = StarField(100, 100, 0, {});
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            Set(plane, x, y, x % 2 ? 1010.f : 1000.f);
    Set(plane, 50 + 22, 50, 50000);
    Set(plane, 50, 50 - 25, 40000);
    std::vector<float> sky;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            const double d = std::hypot(x - 50, y - 50);
            if (d >= 20 && d <= 30) sky.push_back(plane.At(x, y));
        }
    // Both hits lie far beyond three standard deviations: the clipped mean is that of the rest,
    // and the hits sort first as zeros.
    double sum = 0;
    int kept = 0;
    for (float v : sky)
        if (v < 2000) sum += v, ++kept;
    std::vector<float> sorted = sky;
    for (float& v : sorted)
        if (v > 2000) v = 0;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[std::size_t(std::nearbyint(sorted.size() / 2.0))];

    std::vector<TAperture> apertures(1);
    apertures[0].CX = apertures[0].CY = 50.5f;
    ComputeApertures(plane, apertures, {true, TBackgroundMethod::Median, 10});
    EXPECT_EQ(apertures[0].Background, median);
    ComputeApertures(plane, apertures, {true, TBackgroundMethod::Mode, 10});
    ExpectRelative(apertures[0].Background, 3 * median - 2 * sum / kept, "mode");
}

TEST(Photometry, ClicksNearTheEdgeOrOffAStarAddNothing) {
    const TGreyPlane plane = StarField(100, 80, 1000, {{50, 40, 25600}, {20, 40, 25600}});
    std::vector<TAperture> apertures;
    const TPhotometrySettings settings;
    EXPECT_FALSE(AddAperture(plane, apertures, 20, 40, Radii, 0xFFFF00, settings)); // 19.5 < 30
    EXPECT_FALSE(AddAperture(plane, apertures, 70, 60, Radii, 0xFFFF00, settings)); // sky only
    EXPECT_FALSE(AddAperture(plane, apertures, 2, 2, Radii, 0xFFFF00, settings));   // no box
    EXPECT_TRUE(apertures.empty());
    EXPECT_TRUE(AddAperture(plane, apertures, 50, 40, Radii, 0xFFFF00, settings));
}

TEST(Photometry, RadiiChangesKeepCentroidsAndFlagApertureReachingTheEdge) {
    const TGreyPlane plane = StarField(100, 100, 1000, {{50, 50, 25600}, {60, 60, 51200}});
    std::vector<TAperture> apertures;
    const TPhotometrySettings settings;
    ASSERT_TRUE(AddAperture(plane, apertures, 50, 50, {4, 6, 8}, 0xFFFF00, settings));
    ASSERT_TRUE(AddAperture(plane, apertures, 61, 59, {4, 6, 8}, 0xFFFF00, settings));
    EXPECT_NEAR(apertures[1].Magnitude, 10 - 2.5 * std::log10(2.0), 1e-9);

    // The annulus now reaches past the image on every side: fewer sky samples, same sky.
    RestyleApertures(plane, apertures, {10, 45, 60}, 0x00FF00, settings);
    for (const TAperture& a : apertures) {
        EXPECT_EQ(a.ApertureRadius, 10);
        EXPECT_EQ(a.AnnulusOuter, 60);
        EXPECT_EQ(a.Colour, 0x00FF00u);
        EXPECT_EQ(a.Flags, afEdge);
        EXPECT_EQ(a.Background, 1000);
    }
    EXPECT_EQ(apertures[0].CX, 50.5f);
    EXPECT_EQ(apertures[1].CX, 60.5f);
    ExpectRelative(apertures[0].NetCount, 25600, "standard");
    ExpectRelative(apertures[1].NetCount, 51200, "second");

    // No annulus pixel of the standard inside the image: no sky, and so no magnitudes at all;
    // the second still has a corner of its annulus.
    RestyleApertures(plane, apertures, {10, 75, 80}, 0x00FF00, settings);
    EXPECT_EQ(apertures[0].Flags, afEdge | afNoSky);
    EXPECT_EQ(apertures[0].Magnitude, MissingMagnitude);
    EXPECT_EQ(apertures[1].Flags, afEdge | afNoStandard);
    EXPECT_EQ(apertures[1].Background, 1000);
    EXPECT_EQ(apertures[1].Magnitude, MissingMagnitude);
}

TEST(Photometry, FaultsFlagTheirApertureAndTheRestAreStillMeasured) {
    // Aperture 0 on a dark patch (negative net count), 1 on a star, 2 on empty sky, 3 on a star.
    // Whole pixels only, so that empty sky nets exactly 0.
    TGreyPlane plane = StarField(260, 100, 1000, {{100, 50, 25600}, {200, 50, 51200}});
    for (int y = 45; y <= 55; ++y)
        for (int x = 35; x <= 45; ++x)
            Set(plane, x, y, 900);
    std::vector<TAperture> apertures(4);
    const float centres[][2] = {{40.5f, 50.5f}, {100.5f, 50.5f}, {140.5f, 50.5f}, {200.5f, 50.5f}};
    for (int i = 0; i < 4; ++i) {
        apertures[i].CX = centres[i][0];
        apertures[i].CY = centres[i][1];
        apertures[i].Magnitude = 1;
        apertures[i].SNR = 1;
    }
    ComputeApertures(plane, apertures, {false, TBackgroundMethod::Median, 10});
    EXPECT_LT(apertures[0].NetCount, 0);
    EXPECT_EQ(apertures[0].Flags, afNoSignal);
    EXPECT_EQ(apertures[0].SNR, 0); // no square root of a negative count
    EXPECT_EQ(apertures[0].Magnitude, MissingMagnitude);
    EXPECT_EQ(apertures[1].Flags, afNoStandard);
    EXPECT_EQ(apertures[1].Magnitude, MissingMagnitude);
    ExpectRelative(apertures[1].NetCount, 25600, "after the fault");
    EXPECT_EQ(apertures[2].NetCount, 0);
    EXPECT_EQ(apertures[2].Flags, afNoSignal);
    EXPECT_EQ(apertures[2].SNR, 0);
    ExpectRelative(apertures[3].NetCount, 51200, "last");
    ExpectRelative(apertures[3].SNR, std::sqrt(51200.0), "last S/N");
    EXPECT_EQ(apertures[3].Flags, afNoStandard);
}

TEST(Photometry, SaturatedStarIsMeasuredAndFlagged) {
    TRecordingSink sink;
    TFImage image(sink);
    MakeImage(
        image, 100, 100, 16,
        [](int x, int y, int) {
            const int d = std::max(std::abs(x - 50), std::abs(y - 50));
            return d == 0 ? 65535.0 : d == 1 ? 30000.0 : 1000.0;
        },
        "sat.fits");
    const TGreyPlane plane = GreyPlaneOf(image);
    ASSERT_EQ(plane.Width, 100);
    EXPECT_EQ(plane.At(50, 50), 65535.f);
    std::vector<TAperture> apertures;
    ASSERT_TRUE(AddAperture(plane, apertures, 50, 50, Radii, 0xFFFF00, {}));
    EXPECT_EQ(apertures[0].Flags, afSaturated);
    ExpectRelative(apertures[0].NetCount, 64535 + 8 * 29000.0, "clipped count");
    EXPECT_EQ(apertures[0].Magnitude, 10);
    EXPECT_EQ(ApertureNote(apertures[0]), "saturated");
}

TEST(Photometry, SamplesWithoutDataAreLeftOutAndCounted) {
    const std::vector<TStar> stars = {{35, 35, 25600}, {85, 35, 51200}};
    const TGreyPlane clean = StarField(120, 70, 1000, stars);
    TGreyPlane plane = clean;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Set(plane, 35, 35, nan);      // the standard's peak
    Set(plane, 37, 34, inf);      // and beside it
    Set(plane, 35, 35 + 25, nan); // its annulus
    Set(plane, 35, 35 - 22, nan);
    Set(plane, 35 - 20, 35 + 2, -inf);
    std::vector<TAperture> apertures;
    for (const TStar& s : stars)
        ASSERT_TRUE(AddAperture(plane, apertures, s.X + 1, s.Y + 1, Radii, 0xFFFF00, {}));
    const TAperture& standard = apertures[0];
    // The centroid is found without the blank samples, from those left about the peak.
    EXPECT_NEAR(standard.CX, 35.5f, 0.2);
    EXPECT_NEAR(standard.CY, 35.5f, 0.2);
    EXPECT_EQ(standard.ApertureBlanks, 2);
    EXPECT_EQ(standard.AnnulusBlanks, 3);
    EXPECT_EQ(standard.Background, 1000);
    // The count lacks just the two samples' share of the star.
    const double lost = 25600 * (36.0 + 4.0) / 256;
    std::vector<TAperture> reference = apertures;
    ComputeApertures(clean, reference, {});
    ExpectRelative(standard.NetCount, reference[0].NetCount - lost, "count without the blanks");
    EXPECT_TRUE(std::isfinite(standard.SNR));
    EXPECT_GT(standard.SNR, 0);
    EXPECT_EQ(standard.Magnitude, 10);
    EXPECT_EQ(ApertureNote(standard), "2 NaN in aperture, 3 NaN in annulus");
    EXPECT_EQ(apertures[1].ApertureBlanks + apertures[1].AnnulusBlanks, 0);
    EXPECT_EQ(ApertureNote(apertures[1]), "");
    ExpectRelative(apertures[1].NetCount, 51200, "the other star");
}

namespace {

// A frame as a camera takes it: a sky of SkyElectrons per pixel and stars of known electrons,
// each drawn with Poisson noise, Gaussian read noise added, then turned into ADU by the gain on a
// bias pedestal (which no photometry should mistake for sky).
struct TNoisyField {
    static constexpr int Width = 96, Height = 32;
    static constexpr double Gain = 2.5, ReadNoise = 7, SkyElectrons = 120, Pedestal = 400;
    std::vector<TStar> Stars; // fluxes in electrons

    TGreyPlane Take(std::mt19937& random) const {
        std::vector<double> electrons(std::size_t(Width) * Height, SkyElectrons);
        const double b[] = {1, 4, 6, 4, 1};
        for (const TStar& s : Stars)
            for (int j = -2; j <= 2; ++j)
                for (int i = -2; i <= 2; ++i)
                    electrons[std::size_t(s.Y + j) * Width + s.X + i] +=
                        s.Flux * b[i + 2] * b[j + 2] / 256;
        std::normal_distribution<double> read(0, ReadNoise);
        TGreyPlane plane;
        plane.Width = Width;
        plane.Height = Height;
        for (double mean : electrons) {
            std::poisson_distribution<long> photons(mean);
            plane.Samples.push_back(
                float(Pedestal + (double(photons(random)) + read(random)) / Gain));
        }
        return plane;
    }
};

struct TScatter {
    double Mean = 0, Sigma = 0;
};

TScatter ScatterOf(const std::vector<double>& values) {
    double sum = 0, squares = 0;
    for (double v : values)
        sum += v;
    const double mean = sum / double(values.size());
    for (double v : values)
        squares += (v - mean) * (v - mean);
    return {mean, std::sqrt(squares / double(values.size() - 1))};
}

} // namespace

TEST(Photometry, SignalToNoiseMatchesTheScatterOfTheCountOverNoiseRealisations) {
    // Faint (sky and read noise rule), middling, and bright (the star's own photons rule).
    const TNoisyField field{{{16, 16, 1500}, {48, 16, 20000}, {80, 16, 400000}}};
    for (TBackgroundMethod method : {TBackgroundMethod::Median, TBackgroundMethod::Mode}) {
        TPhotometrySettings settings{true, method, 10};
        settings.Camera = {TNoisyField::Gain, TNoisyField::ReadNoise};
        std::mt19937 random(20261218);
        const int realisations = 200;
        std::vector<std::vector<double>> counts(field.Stars.size()), snr(field.Stars.size());
        for (int r = 0; r < realisations; ++r) {
            const TGreyPlane plane = field.Take(random);
            std::vector<TAperture> apertures(field.Stars.size());
            for (std::size_t i = 0; i < apertures.size(); ++i) {
                apertures[i].CX = field.Stars[i].X + 0.5f;
                apertures[i].CY = field.Stars[i].Y + 0.5f;
                apertures[i].ApertureRadius = 5;
                apertures[i].AnnulusInner = 8;
                apertures[i].AnnulusOuter = 14;
            }
            ComputeApertures(plane, apertures, settings);
            for (std::size_t i = 0; i < apertures.size(); ++i) {
                counts[i].push_back(apertures[i].NetCount);
                snr[i].push_back(apertures[i].SNR);
            }
        }
        for (std::size_t i = 0; i < field.Stars.size(); ++i) {
            const TScatter count = ScatterOf(counts[i]);
            const double measured = count.Mean / count.Sigma;
            const double reported = ScatterOf(snr[i]).Mean;
            EXPECT_NEAR(reported / measured, 1, 0.10)
                << "star " << i << " method " << int(method) << ": reported " << reported
                << ", scatter gives " << measured;
            // The apertures hold the stars: the count is the star's (the median of a sky of
            // photons lies a little below its mean).
            EXPECT_NEAR(count.Mean * TNoisyField::Gain, field.Stars[i].Flux,
                        0.05 * field.Stars[i].Flux)
                << "star " << i;
        }
    }
}

TEST(CameraNoise, HeaderCardsOverrideTheSettingsWhereTheyHoldAUsableNumber) {
    const TCameraNoise settings{1.5, 4};
    const struct {
        TFITSHeader Cards;
        TCameraNoise Expected;
    } cases[] = {
        {{}, settings},
        {{RealCard("GAIN", 2.5), RealCard("RDNOISE", 9.5)}, {2.5, 9.5}},
        {{RealCard("GAIN", 120), RealCard("EGAIN", 0.8)}, {0.8, 4}}, // EGAIN first
        {{RealCard("EGAIN", 0), RealCard("GAIN", 2)}, {2, 4}},
        {{RealCard("GAIN", 0), RealCard("RDNOISE", -1)}, settings},
        {{StringCard("GAIN", "high"), RealCard("RDNOISE", 0)}, {1.5, 0}},
        {{RealCard("GAIN", 1.2), RealCard("GAIN", 1.4)}, {1.4, 4}}, // the last card
        {{RealCard("GAINS", 3), CommentCard("GAIN 3")}, settings},
    };
    for (const auto& c : cases) {
        TFITSHeader header = MakeFITSHeader(16, 10, 10, 1, 32768, "");
        header.insert(header.end() - 1, c.Cards.begin(), c.Cards.end());
        const TCameraNoise camera = CameraNoiseOf(header, settings);
        EXPECT_EQ(camera, c.Expected) << (c.Cards.empty() ? "none" : c.Cards.front());
    }
}
