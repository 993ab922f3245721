// The transform's factors against their true values, its spectrum against one in double precision
// (its error beside a textbook single-precision transform's), every kernel set against FFT1D (bit
// for bit), round trips of 16-bit frames at every side, and the cases callers rely on: constants,
// impulses, the centre shift, padding.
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

template <class C> void BitReverse(C* a, int n) {
    for (int i = 0, r = 0; i < n; ++i) {
        if (i < r) std::swap(a[i], a[r]);
        int bit = n >> 1;
        for (; r & bit; bit >>= 1)
            r ^= bit;
        r |= bit;
    }
}

// The one-dimensional forward transform in double precision, each factor straight from the
// library's cosine and sine: its error is some 10^-16 of the spectrum's size, nothing beside
// single precision's 6·10^-8, so it stands for the exact spectrum.
void DoubleFFT(int stages, std::complex<double>* a) {
    const int n = 1 << stages;
    BitReverse(a, n);
    for (int L = 1; L < n; L *= 2)
        for (int j = 0; j < L; ++j) {
            const std::complex<double> u = std::polar(1.0, -std::numbers::pi * j / L);
            for (int k = j; k < n; k += 2 * L) {
                const std::complex<double> t = u * a[k + L];
                a[k + L] = a[k] - t;
                a[k] += t;
            }
        }
}

// A textbook single-precision transform, the measure of the accuracy single precision allows:
// radix 2 by decimation in frequency (so its roundings fall otherwise than the engine's), each
// factor the double-precision value rounded once.
void SingleFFT(int stages, std::complex<float>* a) {
    const int n = 1 << stages;
    for (int L = n / 2; L >= 1; L /= 2)
        for (int j = 0; j < L; ++j) {
            const std::complex<float> u(std::polar(1.0, -std::numbers::pi * j / L));
            for (int k = j; k < n; k += 2 * L) {
                const std::complex<float> difference = a[k] - a[k + L];
                a[k] += a[k + L];
                a[k + L] = difference * u;
            }
        }
    BitReverse(a, n);
}

int Log2(int n) {
    return std::countr_zero(static_cast<unsigned>(n));
}

// The spectrum of a w x h plane of samples through a one-dimensional transform fft(stages, line)
// over the rows, then the columns.
template <class C, class F> std::vector<C> RowsThenColumns(int w, int h, const float* data, F fft) {
    std::vector<C> spectrum(data, data + static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        fft(Log2(w), spectrum.data() + static_cast<std::size_t>(y) * w);
    std::vector<C> column(static_cast<std::size_t>(h));
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y)
            column[y] = spectrum[static_cast<std::size_t>(y) * w + x];
        fft(Log2(h), column.data());
        for (int y = 0; y < h; ++y)
            spectrum[static_cast<std::size_t>(y) * w + x] = column[y];
    }
    return spectrum;
}

// The sum of the squared differences of a spectrum from the exact one.
double SquaredError(const std::complex<float>* got,
                    const std::vector<std::complex<double>>& exact) {
    double sum = 0;
    for (std::size_t i = 0; i < exact.size(); ++i)
        sum += std::norm(std::complex<double>(got[i]) - exact[i]);
    return sum;
}

// A 16-bit frame: whole levels 0 … 65535, uniformly.
void FillSixteenBit(TDataContainer& plane, std::mt19937& random) {
    std::uniform_int_distribution<int> level(0, 65535);
    const std::size_t n = static_cast<std::size_t>(plane.Width()) * plane.Height();
    for (std::size_t i = 0; i < n; ++i)
        plane.Data()[i] = static_cast<float>(level(random));
}

// Rows, then columns, through FFT1D: the spectrum (forward) or the real result and the
// row-transformed spectrum the inverse leaves behind.
struct TReference2D {
    TComplexRow Spectrum;
    std::vector<float> Data;
};

TReference2D Reference2D(TFFTDirection direction, int w, int h, TComplexRow spectrum) {
    TComplexRow line;
    for (int y = 0; y < h; ++y)
        FFT1D(direction, Log2(w), spectrum.data() + static_cast<std::ptrdiff_t>(y) * w);
    TReference2D out{spectrum, std::vector<float>(static_cast<std::size_t>(w) * h)};
    for (int x = 0; x < w; ++x) {
        line.resize(static_cast<std::size_t>(h));
        for (int y = 0; y < h; ++y)
            line[y] = spectrum[static_cast<std::size_t>(y) * w + x];
        FFT1D(direction, Log2(h), line.data());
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

// Each factor e^(∓iπj/L) within half a unit in the last place of single precision of the true
// value (computed here in long double), and the quarter turn j = L/2 exactly ∓i.
TEST(FFT, EveryFactorIsTheTrueOneRoundedToSinglePrecision) {
    const auto within = [](float got, long double truth) {
        const float ulp = std::nextafter(std::fabs(got), INFINITY) - std::fabs(got);
        return std::fabs(static_cast<long double>(got) - truth) <= 0.5L * ulp + 1e-15L;
    };
    for (TFFTDirection direction : {TFFTDirection::Forward, TFFTDirection::Inverse}) {
        const long double sign = direction == TFFTDirection::Forward ? -1 : 1;
        const TFFTTwiddles& tw = FFTTwiddles(direction);
        for (int s = 0; s < FFTTableStages; ++s) {
            const int L = 1 << s;
            const float* re = tw.Re + TFFTTwiddles::Offset(s);
            const float* im = tw.Im + TFFTTwiddles::Offset(s);
            for (int j = 0; j < L; ++j) {
                const long double angle = std::numbers::pi_v<long double> * j / L;
                ASSERT_TRUE(within(re[j], std::cos(angle))) << "stage " << s << " j " << j;
                ASSERT_TRUE(within(im[j], sign * std::sin(angle))) << "stage " << s << " j " << j;
            }
            if (L >= 2) {
                EXPECT_EQ(re[L / 2], 0.0f) << s;
                EXPECT_EQ(im[L / 2], static_cast<float>(sign)) << s;
            }
        }
    }
}

// The forward transform is as accurate as single precision allows. Criterion: over 16-bit frames,
// the root-sum-square difference of the engine's spectrum from the exact one (double precision)
// is at most twice that of the textbook single-precision transform above, for every length from
// 1 to 16384 along the rows and along the columns and for squares. Short lengths sum the errors of
// several frames, so that chance in a few roundings does not decide.
TEST(FFT, ForwardTransformIsWithinTwiceTheErrorOfAStandardSinglePrecisionTransform) {
    std::vector<std::pair<int, int>> sizes;
    for (int side = 1; side <= FFTMaxSide; side *= 2)
        sizes.insert(sizes.end(), {{side, 1}, {1, side}});
    sizes.insert(sizes.end(), {{64, 64}, {512, 128}, {1024, 1024}});
    std::mt19937 random(5);
    for (const auto& [w, h] : sizes) {
        double engine = 0, standard = 0;
        for (int frame = 0; frame < std::max(1, FFTMaxSide / (w * h)); ++frame) {
            TDataContainer plane(w, h);
            ASSERT_TRUE(plane.Ok());
            FillSixteenBit(plane, random);
            const auto exact = RowsThenColumns<std::complex<double>>(w, h, plane.Data(), DoubleFFT);
            const auto single = RowsThenColumns<std::complex<float>>(w, h, plane.Data(), SingleFFT);
            ASSERT_TRUE(ForwardFFT2D(plane));
            engine += SquaredError(plane.Spectrum(), exact);
            standard += SquaredError(single.data(), exact);
        }
        EXPECT_LE(std::sqrt(engine), 2 * std::sqrt(standard)) << w << " x " << h;
    }
}

// Every kernel set over sizes below, at and above its lane count, square and not.
TEST(FFT, EveryKernelSetIsFFT1DOverRowsThenColumnsBitForBit) {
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

// A 16-bit frame comes back exactly once rounded to whole levels, at every side the engine takes:
// squares up to 2048, and each longer side against a short one (2^20 samples), both ways round.
TEST(FFT, RoundTripsGiveSixteenBitFramesBackExactlyAtEverySide) {
    std::vector<std::pair<int, int>> sizes;
    for (int side = 1; side <= 2048; side *= 2)
        sizes.emplace_back(side, side);
    for (int side = 4096; side <= FFTMaxSide; side *= 2)
        sizes.insert(sizes.end(), {{side, (1 << 20) / side}, {(1 << 20) / side, side}});
    sizes.insert(sizes.end(), {{FFTMaxSide, 1}, {2, FFTMaxSide}});
    std::mt19937 random(4);
    for (const auto& [w, h] : sizes) {
        TDataContainer plane(w, h);
        ASSERT_TRUE(plane.Ok());
        FillSixteenBit(plane, random);
        const std::vector<float> before(plane.Data(),
                                        plane.Data() + static_cast<std::size_t>(w) * h);
        ASSERT_TRUE(ForwardFFT2D(plane));
        ASSERT_TRUE(InverseFFT2D(plane));
        std::size_t wrong = 0;
        float worst = 0;
        for (std::size_t i = 0; i < before.size(); ++i) {
            wrong += std::nearbyint(plane.Data()[i]) != before[i];
            worst = std::max(worst, std::fabs(plane.Data()[i] - before[i]));
        }
        EXPECT_EQ(wrong, 0u) << w << " x " << h << ": off by up to " << worst;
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
