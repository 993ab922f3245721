// Restoration of a known sky: a 16-bit image made here from a true scene (stars of several
// brightnesses and a faint extended source on a sky pedestal), blurred by a known Gaussian and
// given noise, goes through the whole command (plane, method, write-back) and must come closer
// to the scene with more iterations, keep its flux, and lift the stars above the blurred peaks.
// Lucy-Richardson is also measured against a plain Richardson-Lucy written here.
#include "deconv/Deconvolution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace qv {
namespace {

constexpr int Side = 64;
constexpr double Sky = 100;
const TPSFParams Blur{TPSFKind::Gaussian, 1.5f};

// A Side x Side field of doubles, indices wrapped.
struct TSky {
    std::vector<double> V = std::vector<double>(Side * Side, 0.0);
    double& At(int x, int y) { return V[((y + Side) % Side) * Side + (x + Side) % Side]; }
    double At(int x, int y) const { return V[((y + Side) % Side) * Side + (x + Side) % Side]; }
    double Sum() const {
        double s = 0;
        for (double v : V)
            s += v;
        return s;
    }
};

void AddGaussian(TSky& sky, double cx, double cy, double sigma, double amplitude) {
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x) {
            const double r2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            sky.At(x, y) += amplitude * std::exp(-r2 / (2 * sigma * sigma));
        }
}

TSky TrueScene() {
    TSky sky;
    for (double& v : sky.V)
        v = Sky;
    AddGaussian(sky, 40, 24, 7, 30); // the faint extended source
    const struct {
        double X, Y, Peak;
    } stars[] = {{14, 12, 20000}, {44, 46, 6000}, {22, 40, 2000}, {50, 10, 700}, {30, 28, 300}};
    for (const auto& s : stars)
        AddGaussian(sky, s.X, s.Y, 0.6, s.Peak);
    return sky;
}

// The model's Gaussian, normalised, as one wrapped row of taps: the two-dimensional model is the
// product of a row and a column, so a blur is two passes of it.
std::vector<double> Taps() {
    std::vector<double> taps(Side);
    double sum = 0;
    for (int i = 0; i < Side; ++i) {
        const int d = (i + Side / 2) % Side - Side / 2;
        taps[i] = std::exp(-double(d) * d / (2.0 * Blur.Sigma * Blur.Sigma));
        sum += taps[i];
    }
    for (double& t : taps)
        t /= sum;
    return taps;
}

// Circular convolution with the PSF; the Gaussian is symmetric, so it is also the correlation.
TSky Blurred(const TSky& in) {
    static const std::vector<double> taps = Taps();
    TSky rows, out;
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x)
            for (int i = 0; i < Side; ++i)
                rows.At(x, y) += taps[i] * in.At(x - i, y);
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x)
            for (int i = 0; i < Side; ++i)
                out.At(x, y) += taps[i] * rows.At(x, y - i);
    return out;
}

// The blurred scene with Gaussian noise of a fixed seed, rounded to 16 bits.
TSky Observed(const TSky& truth) {
    TSky o = Blurred(truth);
    std::mt19937 generator(20261218);
    std::normal_distribution<double> noise(0, 2);
    for (double& v : o.V)
        v = std::nearbyint(v + noise(generator));
    return o;
}

// Plain Richardson-Lucy, in double.
TSky RichardsonLucy(const TSky& observed, int iterations) {
    TSky e = observed;
    for (int k = 0; k < iterations; ++k) {
        TSky ratio = Blurred(e);
        for (std::size_t i = 0; i < ratio.V.size(); ++i)
            ratio.V[i] = observed.V[i] / ratio.V[i];
        const TSky factor = Blurred(ratio);
        for (std::size_t i = 0; i < e.V.size(); ++i)
            e.V[i] *= factor.V[i];
    }
    return e;
}

double RmsError(const TSky& got, const TSky& truth) {
    double e = 0;
    for (std::size_t i = 0; i < got.V.size(); ++i)
        e += (got.V[i] - truth.V[i]) * (got.V[i] - truth.V[i]);
    return std::sqrt(e / got.V.size());
}

double Peak(const TSky& sky) {
    double top = 0;
    for (double v : sky.V)
        top = std::max(top, v);
    return top;
}

TSky Deconvolved(const TSky& observed, TDeconvMethod method, bool aggressive, int iterations) {
    TRecordingSink sink;
    TFImage image(sink);
    EXPECT_EQ(image.AllocateGrey(Side, Side, 72, 72, 16), 0);
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x)
            image.SetGrey16(x, y, static_cast<std::uint16_t>(observed.At(x, y)));
    TDeconvParams params;
    params.PSF = Blur;
    params.Iterations = iterations;
    params.Aggressive = aggressive;
    EXPECT_TRUE(DeconvolveImage(method, params, image, TProgress()));
    TSky result;
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x)
            result.At(x, y) = image.GetGrey16(x, y);
    return result;
}

TEST(DeconvScene, EveryMethodRestoresTheSkyAndKeepsItsFlux) {
    const TSky truth = TrueScene();
    const TSky observed = Observed(truth);
    const double flux = truth.Sum();
    const struct {
        TDeconvMethod Method;
        bool Aggressive;
        const char* Name;
    } cases[] = {{TDeconvMethod::LucyRichardson, false, "Lucy-Richardson"},
                 {TDeconvMethod::LucyRichardson, true, "Lucy-Richardson, aggressive"},
                 {TDeconvMethod::VanCittert, false, "Van Cittert"},
                 {TDeconvMethod::MaximumEntropy, false, "maximum entropy"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        double last = RmsError(observed, truth);
        for (int iterations : {5, 20, 60}) {
            const TSky result = Deconvolved(observed, c.Method, c.Aggressive, iterations);
            const double error = RmsError(result, truth);
            EXPECT_LT(error, last) << iterations << " iterations";
            EXPECT_NEAR(result.Sum(), flux, 0.01 * flux) << iterations << " iterations";
            // Sharpening lifts the brightest star above its blurred peak.
            EXPECT_GT(Peak(result), Peak(observed)) << iterations << " iterations";
            last = error;
        }
    }
}

TEST(DeconvScene, LucyRichardsonMatchesAPlainRichardsonLucy) {
    const TSky truth = TrueScene();
    const TSky observed = Observed(truth);
    for (int iterations : {5, 20, 60}) {
        SCOPED_TRACE(iterations);
        const double plain = RmsError(RichardsonLucy(observed, iterations), truth);
        const double lucy = RmsError(
            Deconvolved(observed, TDeconvMethod::LucyRichardson, false, iterations), truth);
        EXPECT_NEAR(lucy, plain, 0.05 * plain);
        // Aggressive heads for the same solution, faster.
        const TSky pushed = Deconvolved(observed, TDeconvMethod::LucyRichardson, true, iterations);
        EXPECT_LT(RmsError(pushed, truth), lucy);
    }
}

} // namespace
} // namespace qv
