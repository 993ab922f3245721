// The transform against the radix-2 recurrence written out here (bit for bit, every instruction
// set), against a plain discrete Fourier transform in double precision (within single-precision
// rounding), and the cases callers rely on: constants, impulses, the centre shift, round trips,
// padding.
#include "fourier/FFT.h"
#include "fourier/FFTKernels.h"
#include "fourier/PadPlane.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <numbers>
#include <random>
#include <vector>

using namespace qv;

namespace {

using TComplexRow = std::vector<std::complex<float>>;

// The butterfly recurrence as the engine's contract states it, one transform of n = 2^stages.
void ReferenceFFT(TFFTDirection direction, int stages, std::complex<float>* a) {
    const int n = 1 << stages;
    for (int i = 0; i < n; ++i) {
        int r = 0;
        for (int b = 0; b < stages; ++b)
            if (i & (1 << b)) r |= 1 << (stages - 1 - b);
        if (i < r) std::swap(a[i], a[r]);
    }
    for (int s = 0, L = 1; L < n; ++s, L *= 2) {
        const TFFTComplex w = FFTTwiddles(direction).Table[s];
        float ur = 1, ui = 0;
        for (int j = 0; j < L; ++j) {
            for (int k = j; k <= n - 1; k += 2 * L) {
                const float br = a[k + L].real(), bi = a[k + L].imag();
                const float tr = ur * br - ui * bi;
                const float ti = ui * br + ur * bi;
                a[k + L] = {a[k].real() - tr, a[k].imag() - ti};
                a[k] = {a[k].real() + tr, a[k].imag() + ti};
            }
            const float vr = ur * w.Re - ui * w.Im;
            const float vi = ui * w.Re + ur * w.Im;
            ur = vr;
            ui = vi;
        }
    }
    if (direction == TFFTDirection::Inverse) {
        const float scale = 1.0f / static_cast<float>(n);
        for (int i = 0; i < n; ++i)
            a[i] = {a[i].real() * scale, a[i].imag() * scale};
    }
}

int Log2(int n) {
    return std::countr_zero(static_cast<unsigned>(n));
}

// Rows, then columns, through the reference: the spectrum (forward) or the real result and the
// row-transformed spectrum the inverse leaves behind.
struct TReference2D {
    TComplexRow Spectrum;
    std::vector<float> Data;
};

TReference2D Reference2D(TFFTDirection direction, int w, int h, TComplexRow spectrum) {
    TComplexRow line;
    for (int y = 0; y < h; ++y) {
        line.assign(spectrum.begin() + static_cast<std::ptrdiff_t>(y) * w,
                    spectrum.begin() + static_cast<std::ptrdiff_t>(y + 1) * w);
        ReferenceFFT(direction, Log2(w), line.data());
        std::copy(line.begin(), line.end(), spectrum.begin() + static_cast<std::ptrdiff_t>(y) * w);
    }
    TReference2D out{spectrum, std::vector<float>(static_cast<std::size_t>(w) * h)};
    for (int x = 0; x < w; ++x) {
        line.resize(static_cast<std::size_t>(h));
        for (int y = 0; y < h; ++y)
            line[y] = spectrum[static_cast<std::size_t>(y) * w + x];
        ReferenceFFT(direction, Log2(h), line.data());
        for (int y = 0; y < h; ++y) {
            if (direction == TFFTDirection::Forward)
                out.Spectrum[static_cast<std::size_t>(y) * w + x] = line[y];
            else
                out.Data[static_cast<std::size_t>(y) * w + x] = line[y].real();
        }
    }
    return out;
}

std::vector<const TFFTKernels*> KernelSets() {
    std::vector<const TFFTKernels*> sets{&BaselineFFTKernels()};
    if (Avx2FFTKernels()) sets.push_back(Avx2FFTKernels());
    if (Avx512FFTKernels()) sets.push_back(Avx512FFTKernels());
    return sets;
}

void FillRandom(TDataContainer& plane, std::mt19937& random) {
    std::uniform_real_distribution<float> value(-1000.0f, 1000.0f);
    const std::size_t n = static_cast<std::size_t>(plane.Width()) * plane.Height();
    for (std::size_t i = 0; i < n; ++i)
        plane.Data()[i] = value(random);
}

bool SameBits(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// The first sample whose bits differ, or -1.
template <class A, class B> long long FirstDifference(std::size_t n, A a, B b) {
    for (std::size_t i = 0; i < n; ++i)
        if (!SameBits(a(i), b(i))) return static_cast<long long>(i);
    return -1;
}

TEST(FFT, TheTableHoldsTheNearestSinglesOfEachStagesHalfTurn) {
    for (TFFTDirection direction : {TFFTDirection::Forward, TFFTDirection::Inverse}) {
        const float sign = direction == TFFTDirection::Forward ? -1.0f : 1.0f;
        const TFFTTwiddles& tw = FFTTwiddles(direction);
        EXPECT_EQ(tw.Table[0].Re, -1.0f);
        EXPECT_EQ(tw.Table[0].Im, 0.0f);
        EXPECT_EQ(tw.Table[1].Re, 0.0f);
        EXPECT_EQ(tw.Table[1].Im, sign);
        EXPECT_EQ(tw.Table[2].Re, 0.70710677f);
        EXPECT_EQ(tw.Table[2].Im, sign * 0.70710677f);
        for (int s = 2; s < FFTTableStages; ++s) {
            const double angle = std::numbers::pi / (1 << s);
            EXPECT_EQ(tw.Table[s].Re, static_cast<float>(std::cos(angle))) << s;
            EXPECT_EQ(tw.Table[s].Im, sign * static_cast<float>(std::sin(angle))) << s;
        }
    }
}

TEST(FFT, OneDimensionalTransformIsTheRecurrenceBitForBit) {
    std::mt19937 random(1);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (TFFTDirection direction : {TFFTDirection::Forward, TFFTDirection::Inverse})
        for (int stages = 0; stages <= FFTTableStages; ++stages) {
            TComplexRow a(std::size_t{1} << stages);
            for (auto& c : a)
                c = {value(random), value(random)};
            TComplexRow expected = a;
            ReferenceFFT(direction, stages, expected.data());
            FFT1D(direction, stages, a.data());
            const auto at = FirstDifference(
                2 * a.size(), [&](std::size_t i) { return reinterpret_cast<float*>(a.data())[i]; },
                [&](std::size_t i) { return reinterpret_cast<float*>(expected.data())[i]; });
            EXPECT_EQ(at, -1) << "stages " << stages;
        }
}

// Every kernel set over sizes below, at and above its lane count, square and not.
TEST(FFT, TwoDimensionalTransformsAreTheRowsThenColumnsRecurrenceBitForBit) {
    const std::pair<int, int> sizes[] = {{1, 1},   {2, 1},     {1, 8},   {4, 4},    {8, 16},
                                         {16, 8},  {32, 2},    {64, 64}, {128, 32}, {256, 1024},
                                         {2, 512}, {16384, 2}, {4, 8192}};
    std::mt19937 random(2);
    for (const TFFTKernels* kernels : KernelSets())
        for (const auto& [w, h] : sizes) {
            SCOPED_TRACE(std::string(kernels->Name) + " " + std::to_string(w) + " x " +
                         std::to_string(h));
            TDataContainer plane(w, h);
            ASSERT_TRUE(plane.Ok());
            FillRandom(plane, random);
            const std::size_t n = static_cast<std::size_t>(w) * h;
            TComplexRow input(plane.Data(), plane.Data() + n);
            const TReference2D forward = Reference2D(TFFTDirection::Forward, w, h, input);
            ASSERT_TRUE(FFT2DWith(*kernels, plane, TFFTDirection::Forward, TProgress()));
            auto spectrum = [&](std::size_t i) {
                return reinterpret_cast<const float*>(plane.Spectrum())[i];
            };
            auto expectedSpectrum = [](const TComplexRow& s) {
                return [&s](std::size_t i) { return reinterpret_cast<const float*>(s.data())[i]; };
            };
            EXPECT_EQ(FirstDifference(2 * n, spectrum, expectedSpectrum(forward.Spectrum)), -1);

            const TReference2D inverse =
                Reference2D(TFFTDirection::Inverse, w, h, forward.Spectrum);
            ASSERT_TRUE(FFT2DWith(*kernels, plane, TFFTDirection::Inverse, TProgress()));
            EXPECT_EQ(FirstDifference(
                          n, [&](std::size_t i) { return plane.Data()[i]; },
                          [&](std::size_t i) { return inverse.Data[i]; }),
                      -1);
            // The rows transformed back, the columns not.
            EXPECT_EQ(FirstDifference(2 * n, spectrum, expectedSpectrum(inverse.Spectrum)), -1);
        }
}

// F(u, v) = Σ f(x, y) e^(-2πi (ux/W + vy/H)) in double precision, term by term.
TEST(FFT, ForwardTransformMatchesThePlainDiscreteTransform) {
    std::mt19937 random(3);
    for (const auto& [w, h] : {std::pair{16, 32}, std::pair{64, 8}, std::pair{1, 128}}) {
        TDataContainer plane(w, h);
        FillRandom(plane, random);
        ASSERT_TRUE(ForwardFFT2D(plane));
        double magnitude = 0;
        for (int i = 0; i < w * h; ++i)
            magnitude += std::fabs(plane.Data()[i]);
        // Single-precision rounding grows with the stages: a generous bound of that order.
        const double tolerance = magnitude * 4 * (Log2(w) + Log2(h) + 1) * 6e-8;
        for (int v = 0; v < h; ++v)
            for (int u = 0; u < w; ++u) {
                std::complex<double> sum = 0;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        const double angle =
                            -2 * std::numbers::pi *
                            (static_cast<double>(u) * x / w + static_cast<double>(v) * y / h);
                        sum += static_cast<double>(plane.GetValue(x, y)) *
                               std::complex<double>(std::cos(angle), std::sin(angle));
                    }
                const std::complex<float> got = plane.GetComplex(u, v);
                ASSERT_NEAR(got.real(), sum.real(), tolerance)
                    << w << "x" << h << " " << u << "," << v;
                ASSERT_NEAR(got.imag(), sum.imag(), tolerance)
                    << w << "x" << h << " " << u << "," << v;
            }
    }
}

TEST(FFT, RoundTripsGiveThePlaneBackForEverySizeUpTo4096) {
    std::vector<std::pair<int, int>> sizes;
    for (int side = 1; side <= 4096; side *= 2)
        sizes.emplace_back(side, side);
    sizes.insert(sizes.end(), {{64, 4096}, {4096, 64}, {2, 1}, {1, 2}, {8, 256}});
    std::mt19937 random(4);
    for (const auto& [w, h] : sizes) {
        TDataContainer plane(w, h);
        ASSERT_TRUE(plane.Ok());
        FillRandom(plane, random);
        const std::vector<float> before(plane.Data(),
                                        plane.Data() + plane.Width() * plane.Height());
        ASSERT_TRUE(ForwardFFT2D(plane));
        ASSERT_TRUE(InverseFFT2D(plane));
        // The factors of a stage come from the recurrence u = u·w, whose error grows with j up
        // to the stage's half-size: the round trip is good to about (W + H) units of rounding.
        const float tolerance = 1000.0f * (w + h) * 6e-8f;
        float worst = 0;
        for (std::size_t i = 0; i < before.size(); ++i)
            worst = std::max(worst, std::fabs(plane.Data()[i] - before[i]));
        EXPECT_LE(worst, tolerance) << w << " x " << h;
    }
}

// A constant c: c·W·H at (0, 0) and nothing elsewhere, exactly, and back; a unit impulse at
// (0, 0): 1 + 0i everywhere.
TEST(FFT, ConstantsAndImpulsesHaveExactSpectra) {
    TDataContainer plane(32, 8);
    std::fill_n(plane.Data(), 32 * 8, 3.5f);
    ASSERT_TRUE(ForwardFFT2D(plane));
    for (int v = 0; v < 8; ++v)
        for (int u = 0; u < 32; ++u)
            EXPECT_EQ(plane.GetComplex(u, v),
                      std::complex<float>(u == 0 && v == 0 ? 3.5f * 256 : 0))
                << u << "," << v;
    ASSERT_TRUE(InverseFFT2D(plane));
    for (int i = 0; i < 32 * 8; ++i)
        ASSERT_EQ(plane.Data()[i], 3.5f);

    std::fill_n(plane.Data(), 32 * 8, 0.0f);
    plane.SetValue(0, 0, 1);
    ASSERT_TRUE(ForwardFFT2D(plane));
    for (int v = 0; v < 8; ++v)
        for (int u = 0; u < 32; ++u)
            ASSERT_EQ(plane.GetComplex(u, v), std::complex<float>(1, 0)) << u << "," << v;
}

// (-1)^(x+y) moves the zero frequency of a constant plane to (W/2, H/2).
TEST(FFT, AlternatingSignsPutTheZeroFrequencyAtTheCentre) {
    const int w = 64, h = 16;
    TDataContainer plane(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            plane.SetValue(x, y, (x + y) % 2 ? -2.0f : 2.0f);
    ASSERT_TRUE(ForwardFFT2D(plane));
    for (int v = 0; v < h; ++v)
        for (int u = 0; u < w; ++u)
            ASSERT_EQ(std::abs(plane.GetComplex(u, v)), u == w / 2 && v == h / 2 ? 2.0f * w * h : 0)
                << u << "," << v;
}

TEST(FFT, PlanesThatAreNotPowerOfTwoUpTo16384AreRefused) {
    for (const auto& [w, h] : {std::pair{3, 4}, std::pair{4, 12}, std::pair{32768, 1}}) {
        TDataContainer plane(w, h);
        plane.SetValue(0, 0, 7);
        EXPECT_FALSE(ForwardFFT2D(plane)) << w << " x " << h;
        EXPECT_FALSE(InverseFFT2D(plane)) << w << " x " << h;
        EXPECT_EQ(plane.GetValue(0, 0), 7);
        EXPECT_EQ(plane.GetComplex(0, 0), std::complex<float>(0));
    }
    TDataContainer plane(64, 64);
    std::atomic<bool> cancel{true};
    EXPECT_FALSE(ForwardFFT2D(plane, TProgress(nullptr, &cancel)));
}

TEST(FFT, PaddingCentresThePlaneInTheSourcesSinglePrecisionMean) {
    struct TCase {
        int W, H, Wp, Hp, Ox, Oy;
    };
    for (const TCase c : {TCase{100, 100, 128, 128, 14, 14}, TCase{64, 64, 64, 64, 0, 0},
                          TCase{5, 3, 64, 64, 29, 30}, TCase{65, 4000, 128, 4096, 31, 48},
                          TCase{6000, 1, 8192, 64, 1096, 31}}) {
        TDataContainer source(c.W, c.H);
        for (int y = 0; y < c.H; ++y)
            for (int x = 0; x < c.W; ++x)
                source.SetValue(x, y, static_cast<float>(x * 3 + y * 7 % 11));
        float sum = 0;
        for (int i = 0; i < c.W * c.H; ++i)
            sum += source.Data()[i];
        const float mean = static_cast<float>(static_cast<double>(sum) / (c.W * c.H));
        const TPaddedPlane padded = PadPlaneToPowerOfTwo(source);
        ASSERT_TRUE(padded.Plane);
        const TDataContainer& p = *padded.Plane;
        ASSERT_EQ(p.Width(), c.Wp);
        ASSERT_EQ(p.Height(), c.Hp);
        EXPECT_EQ(padded.OffsetX, c.Ox);
        EXPECT_EQ(padded.OffsetY, c.Oy);
        for (int y = 0; y < c.Hp; ++y)
            for (int x = 0; x < c.Wp; ++x) {
                const int sx = x - c.Ox, sy = y - c.Oy;
                const bool inside = sx >= 0 && sx < c.W && sy >= 0 && sy < c.H;
                ASSERT_EQ(p.GetValue(x, y), inside ? source.GetValue(sx, sy) : mean)
                    << c.W << " x " << c.H << " at " << x << "," << y;
            }
    }
    // The sum is kept in single precision: the small samples vanish beside the large one.
    TDataContainer source(2, 2);
    for (int i = 0; i < 4; ++i)
        source.Data()[i] = i == 0 ? 1e8f : 3.0f;
    EXPECT_EQ(PadPlaneToPowerOfTwo(source).Plane->GetValue(0, 0), 2.5e7f);
}

} // namespace
