// The PSF models sampled into wrapped planes and drawn as the dialogs' icon, and the exact
// spectrum product the methods' convolutions rest on.
#include "deconv/PSF.h"
#include "deconv/SpectrumProduct.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace qv {
namespace {

struct TSampleCase {
    TPSFParams PSF;
    int U, V;             // sample of a 64 x 64 plane
    long double Expected; // computed here in extended precision
};

TEST(PSF, WrappedSamplesFollowEachModel) {
    using K = TPSFKind;
    const TSampleCase cases[] = {
        {{K::Gaussian, 1}, 0, 0, 1},
        {{K::Gaussian, 1}, 1, 0, std::exp(-0.5L)},
        {{K::Gaussian, 1}, 63, 0, std::exp(-0.5L)},
        {{K::Gaussian, 1}, 0, 1, std::exp(-0.5L)},
        {{K::Gaussian, 1}, 0, 63, std::exp(-0.5L)},
        {{K::Gaussian, 1}, 1, 1, std::exp(-1.0L)},
        {{K::Gaussian, 1}, 32, 32, std::exp(-1024.0L)}, // dx = dy = -32: underflows to 0
        // Divided by σ², separable: a diamond, not a circle.
        {{K::Exponential, 2}, 1, 0, std::exp(-0.25L)},
        {{K::Exponential, 2}, 1, 1, std::exp(-0.25L) * std::exp(-0.25L)},
        {{K::Exponential, 2}, 62, 3, std::exp(-0.5L) * std::exp(-0.75L)},
        // (r² / σ)² with r² = 2, 4 and 5.
        {{K::Cauchy, 2}, 1, 1, 1 / (1 + 1.0L)},
        {{K::Cauchy, 2}, 2, 0, 1 / (1 + 4.0L)},
        {{K::Cauchy, 0.5f}, 63, 2, 1 / (1 + 100.0L)},
        {{K::Moffat, 2, 2.5f}, 1, 1, std::pow(2.0L, -2.5L)},
        {{K::Moffat, 2, 1.01f}, 2, 63, std::pow(1 + 6.25L, -static_cast<long double>(1.01f))},
    };
    for (const TSampleCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(c.PSF.Kind) << " at (" << c.U
                                        << ", " << c.V << ")");
        const auto plane = MakePSFPlane(c.PSF, 64, 64);
        ASSERT_NE(plane, nullptr);
        EXPECT_EQ(plane->GetValue(c.U, c.V), static_cast<float>(c.Expected));
    }
}

TEST(PSF, NonSquarePlanesWrapEachSideOnItsOwn) {
    const auto plane = MakeGaussianPSF(128, 64, 3);
    ASSERT_NE(plane, nullptr);
    // Sample (u, v) holds offset (u, v) below half the side and (u - side, v - side) from it.
    EXPECT_EQ(plane->GetValue(127, 0), PSFValue({TPSFKind::Gaussian, 3}, -1, 0));
    EXPECT_EQ(plane->GetValue(64, 0), PSFValue({TPSFKind::Gaussian, 3}, -64, 0));
    EXPECT_EQ(plane->GetValue(63, 33), PSFValue({TPSFKind::Gaussian, 3}, 63, -31));
    EXPECT_EQ(plane->GetValue(5, 32), PSFValue({TPSFKind::Gaussian, 3}, 5, -32));
}

// A PSF of no width would be 0/0 at its centre; it is the point PSF instead.
TEST(PSF, ZeroWidthIsAPoint) {
    for (TPSFKind kind :
         {TPSFKind::Gaussian, TPSFKind::Exponential, TPSFKind::Cauchy, TPSFKind::Moffat}) {
        const auto plane = MakePSFPlane({kind, 0, 2.5f}, 64, 64);
        ASSERT_NE(plane, nullptr);
        double sum = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                ASSERT_FALSE(std::isnan(plane->GetValue(x, y)));
                sum += plane->GetValue(x, y);
            }
        EXPECT_EQ(plane->GetValue(0, 0), 1.0f);
        EXPECT_EQ(sum, 1.0);
    }
}

TEST(PSF, IconIsTheModelCentredAtPixel32) {
    TScreenBitmap icon;
    ASSERT_TRUE(DrawPSFIcon({TPSFKind::Gaussian, 1}, icon));
    ASSERT_EQ(icon.Width(), 64);
    ASSERT_EQ(icon.Height(), 64);
    const auto grey = [&](int x, int y) {
        const std::uint8_t* p = icon.Row(y) + 3 * x;
        EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]);
        return p[0];
    };
    EXPECT_EQ(grey(32, 32), 255);
    EXPECT_EQ(grey(33, 32), 155); // exp(-0.5) x 255 = 154.66
    EXPECT_EQ(grey(31, 33), 94);  // exp(-1) x 255 = 93.81
    EXPECT_EQ(grey(0, 0), 0);     // not wrapped: the far corner
}

long double ExtendedPart(float a, float b, float c, float d) {
    return static_cast<long double>(a) * b + static_cast<long double>(c) * d;
}

// Each part as extended precision gives it, including a sum that double arithmetic alone would
// round the other way (it lies just above a float tie, by less than double can hold).
TEST(SpectrumProduct, PartsRoundAsExtendedPrecision) {
    const float near1 = 1 + std::ldexp(1.0f, -12);
    const float tiny = std::ldexp(1.0f, -60);
    const std::complex<float> a{near1, -tiny}, b{near1, 1};
    const std::complex<float> p = SpectrumProduct(a, b, false);
    EXPECT_EQ(p.real(), static_cast<float>(ExtendedPart(near1, near1, tiny, 1)));
    EXPECT_EQ(p.real(), 1 + std::ldexp(1.0f, -11) + std::ldexp(1.0f, -23));

    std::mt19937 random(5);
    std::uniform_real_distribution<float> mantissa(-1, 1);
    std::uniform_int_distribution<int> exponent(-40, 40);
    const auto value = [&] { return std::ldexp(mantissa(random), exponent(random)); };
    // The plane loops (several samples at a time where the processor allows) against the
    // extended parts, with the tie case among random samples.
    TDataContainer pa(64, 64), pb(64, 64), out(64, 64);
    for (int i = 0; i < 64 * 64; ++i) {
        pa.Spectrum()[i] = {value(), value()};
        pb.Spectrum()[i] = {value(), value()};
    }
    for (int i : {5, 1000, 4095}) {
        pa.Spectrum()[i] = a;
        pb.Spectrum()[i] = b;
    }
    for (bool conjugate : {false, true}) {
        MultiplySpectra(pa, pb, conjugate, out);
        for (int i = 0; i < 64 * 64; ++i) {
            const std::complex<float> x = pa.Spectrum()[i], y = pb.Spectrum()[i];
            const float yi = conjugate ? -y.imag() : y.imag();
            ASSERT_EQ(out.Spectrum()[i].real(),
                      static_cast<float>(ExtendedPart(x.real(), y.real(), -x.imag(), yi)))
                << i;
            ASSERT_EQ(out.Spectrum()[i].imag(),
                      static_cast<float>(ExtendedPart(x.real(), yi, x.imag(), y.real())))
                << i;
        }
    }

    for (int i = 0; i < 200000; ++i) {
        const std::complex<float> x{value(), value()}, y{value(), value()};
        for (bool conjugate : {false, true}) {
            const float yi = conjugate ? -y.imag() : y.imag();
            const std::complex<float> got = SpectrumProduct(x, y, conjugate);
            ASSERT_EQ(got.real(),
                      static_cast<float>(ExtendedPart(x.real(), y.real(), -x.imag(), yi)));
            ASSERT_EQ(got.imag(),
                      static_cast<float>(ExtendedPart(x.real(), yi, x.imag(), y.real())));
        }
    }
}

} // namespace
} // namespace qv
