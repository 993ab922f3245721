// The three methods: a first iteration against a direct computation here (circular sums in
// double, no transforms), restoration of a known image blurred by a known PSF, the properties
// each method promises, and stopping.
#include "deconv/Deconvolution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

namespace qv {
namespace {

constexpr TDeconvMethod AllMethods[] = {TDeconvMethod::LucyRichardson, TDeconvMethod::VanCittert,
                                        TDeconvMethod::MaximumEntropy};

// A plane of doubles, side n, with circular blur and reblur by direct sums.
struct TField {
    int N;
    std::vector<double> V;
    explicit TField(int n, double fill = 0) : N(n), V(static_cast<std::size_t>(n) * n, fill) {}
    double& At(int x, int y) { return V[((y % N + N) % N) * N + (x % N + N) % N]; }
    double At(int x, int y) const { return V[((y % N + N) % N) * N + (x % N + N) % N]; }
    double Sum() const {
        double s = 0;
        for (double v : V)
            s += v;
        return s;
    }
    double Max() const { return *std::max_element(V.begin(), V.end()); }
};

TField Blur(const TField& x, const TField& p, bool correlate) {
    TField out(x.N);
    for (int v = 0; v < x.N; ++v)
        for (int u = 0; u < x.N; ++u) {
            double s = 0;
            for (int j = 0; j < x.N; ++j)
                for (int i = 0; i < x.N; ++i)
                    s += p.At(i, j) * (correlate ? x.At(u + i, v + j) : x.At(u - i, v - j));
            out.At(u, v) = s;
        }
    return out;
}

TField FieldOf(const TDataContainer& plane) {
    TField f(plane.Width());
    for (int y = 0; y < f.N; ++y)
        for (int x = 0; x < f.N; ++x)
            f.At(x, y) = plane.GetValue(x, y);
    return f;
}

TDataContainer PlaneOf(const TField& f) {
    TDataContainer plane(f.N, f.N);
    for (int y = 0; y < f.N; ++y)
        for (int x = 0; x < f.N; ++x)
            plane.SetValue(x, y, static_cast<float>(f.At(x, y)));
    return plane;
}

// A small scene: a background, a few points and a bar, some black pixels.
TField Scene(int n) {
    TField f(n, 40);
    f.At(3, 4) = 900;
    f.At(10, 9) = 600;
    f.At(11, 9) = 500;
    for (int x = 4; x < 12; ++x)
        f.At(x, 13) = 300;
    f.At(0, 0) = 0;
    f.At(15, 2) = 0;
    return f;
}

void ExpectNear(const TDataContainer& got, const TField& expected, double tolerance) {
    const double scale = std::max(1.0, expected.Max());
    int wrong = 0;
    for (int y = 0; y < expected.N; ++y)
        for (int x = 0; x < expected.N; ++x)
            if (!(std::abs(got.GetValue(x, y) - expected.At(x, y)) <= tolerance * scale)) {
                if (wrong++ < 5)
                    ADD_FAILURE() << "(" << x << ", " << y << "): " << got.GetValue(x, y)
                                  << " against " << expected.At(x, y);
            }
    EXPECT_EQ(wrong, 0);
}

TEST(Deconvolution, FirstIterationsMatchADirectComputation) {
    const int n = 16;
    const TPSFParams psf{TPSFKind::Gaussian, 1.2f};
    const TField o = Scene(n);
    const TField p = FieldOf(*MakePSFPlane(psf, n, n));

    // Lucy-Richardson: E = O · reblur(O / blur(O)).
    TField ratio = Blur(o, p, false);
    for (std::size_t i = 0; i < ratio.V.size(); ++i)
        ratio.V[i] = ratio.V[i] == 0 ? o.V[i] : o.V[i] / ratio.V[i];
    TField lucy = Blur(ratio, p, true);
    for (std::size_t i = 0; i < lucy.V.size(); ++i)
        lucy.V[i] *= o.V[i];

    // Van Cittert: the image blurred by the PSF of sum 1, the difference added back, kept from
    // going below 0 (the scene's darkest sample) and free to rise above the image's peak.
    TField unit = p;
    for (double& v : unit.V)
        v /= p.Sum();
    const TField blurred = Blur(o, unit, false);
    TField cittert(n);
    for (std::size_t i = 0; i < o.V.size(); ++i)
        cittert.V[i] = std::max(o.V[i] - blurred.V[i] + o.V[i], 0.0);
    ASSERT_GT(cittert.Max(), o.Max());

    // Maximum entropy: the first iteration's estimate is flat, so two are compared. With black
    // taken as 1 and the PSF normalised, Λ1 = ln(N O / ΣO), A = exp(reblur(Λ1)) / Z and the
    // result k A with k = ΣO / Σ blur(A).
    TField raised = o;
    for (double& v : raised.V)
        v = v == 0 ? 1 : v;
    TField pn = p;
    for (double& v : pn.V)
        v /= p.Sum();
    TField lambda(n);
    for (std::size_t i = 0; i < lambda.V.size(); ++i)
        lambda.V[i] = std::log(n * n * raised.V[i] / raised.Sum());
    TField a = Blur(lambda, pn, true);
    for (double& v : a.V)
        v = std::exp(v);
    const double z = a.Sum();
    for (double& v : a.V)
        v /= z;
    const double k = raised.Sum() / Blur(a, pn, false).Sum();
    TField entropy = a;
    for (double& v : entropy.V)
        v *= k;

    const struct {
        TDeconvMethod Method;
        int Iterations;
        const TField* Expected;
    } cases[] = {{TDeconvMethod::LucyRichardson, 1, &lucy},
                 {TDeconvMethod::VanCittert, 1, &cittert},
                 {TDeconvMethod::MaximumEntropy, 2, &entropy}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Method));
        TDataContainer observed = PlaneOf(o);
        auto plane = MakePSFPlane(psf, n, n);
        TDeconvParams params;
        params.PSF = psf;
        params.Iterations = c.Iterations;
        ASSERT_TRUE(RunMethod(c.Method, params, observed, *plane, TProgress()));
        ExpectNear(observed, *c.Expected, 2e-5);
    }
}

double Error(const TDataContainer& got, const TField& sharp) {
    double e = 0;
    for (int y = 0; y < sharp.N; ++y)
        for (int x = 0; x < sharp.N; ++x)
            e += std::pow(got.GetValue(x, y) - sharp.At(x, y), 2);
    return std::sqrt(e / (sharp.N * sharp.N));
}

// A scene blurred here by a normalised Gaussian comes back closer to the scene with every few
// more iterations, whichever method restores it (Lucy-Richardson in its plain form here; the
// made sky of DeconvScene_test.cpp takes both forms through the whole command).
TEST(Deconvolution, RestoresAKnownBlur) {
    const int n = 32;
    const TPSFParams psf{TPSFKind::Gaussian, 1.5f};
    TField sharp(n, 20);
    for (int y = 18; y < 26; ++y)
        for (int x = 8; x < 14; ++x)
            sharp.At(x, y) = 400;
    for (int y = 4; y < 9; ++y)
        for (int x = 16; x < 28; ++x)
            sharp.At(x, y) = 250;
    TField p = FieldOf(*MakePSFPlane(psf, n, n));
    const double s = p.Sum();
    for (double& v : p.V)
        v /= s;
    const TField blurred = Blur(sharp, p, false);
    const double start = Error(PlaneOf(blurred), sharp);

    // Maximum entropy's first estimate is flat: its counts start where it has passed the blur.
    const int steps[] = {5, 10, 20, 60};
    for (TDeconvMethod method : AllMethods) {
        SCOPED_TRACE(static_cast<int>(method));
        double last = start;
        for (int iterations : steps) {
            TDataContainer observed = PlaneOf(blurred);
            auto plane = MakePSFPlane(psf, n, n);
            TDeconvParams params;
            params.PSF = psf;
            params.Iterations = iterations;
            params.Aggressive = false;
            ASSERT_TRUE(RunMethod(method, params, observed, *plane, TProgress()));
            const double error = Error(observed, sharp);
            EXPECT_LT(error, last) << iterations << " iterations";
            last = error;
        }
        EXPECT_LT(last, start * 0.75);
    }
}

TDataContainer Constant(int n, float value) {
    TDataContainer plane(n, n);
    std::fill_n(plane.Data(), n * n, value);
    return plane;
}

TEST(Deconvolution, ConstantImagesStayConstant) {
    for (TDeconvMethod method : AllMethods) {
        SCOPED_TRACE(static_cast<int>(method));
        TDataContainer observed = Constant(64, 500);
        auto plane = MakePSFPlane({TPSFKind::Moffat, 3, 2}, 64, 64);
        TDeconvParams params;
        params.Iterations = 7;
        ASSERT_TRUE(RunMethod(method, params, observed, *plane, TProgress()));
        ExpectNear(observed, TField(64, 500), 1e-4);
    }
}

// The malformed and degenerate inputs: no iterations, a PSF of no width, an all-black image.
TEST(Deconvolution, DegenerateInputsLeaveTheImage) {
    const TField scene = Scene(16);
    for (TDeconvMethod method : AllMethods) {
        SCOPED_TRACE(static_cast<int>(method));
        TDataContainer observed = PlaneOf(scene);
        auto plane = MakePSFPlane({}, 16, 16);
        TDeconvParams params;
        params.Iterations = 0;
        ASSERT_TRUE(RunMethod(method, params, observed, *plane, TProgress()));
        ExpectNear(observed, scene, 0);
    }
    for (TDeconvMethod method : {TDeconvMethod::LucyRichardson, TDeconvMethod::VanCittert}) {
        TDataContainer observed = PlaneOf(scene);
        TDeconvParams params;
        params.PSF.Sigma = 0;
        auto plane = MakePSFPlane(params.PSF, 16, 16);
        ASSERT_TRUE(RunMethod(method, params, observed, *plane, TProgress()));
        ExpectNear(observed, scene, 1e-5);
    }
    TDataContainer black = Constant(16, 0);
    auto plane = MakePSFPlane({}, 16, 16);
    ASSERT_TRUE(VanCittert(black, *plane, 5, TProgress()));
    ExpectNear(black, TField(16, 0), 0);
}

TEST(Deconvolution, MaximumEntropyKeepsFluxAndTakesBlackAsOne) {
    TField ones(64, 1);
    for (int x = 0; x < 64; x += 3)
        ones.At(x, x / 2) = 0;
    TDataContainer observed = PlaneOf(ones);
    auto plane = MakePSFPlane({TPSFKind::Gaussian, 2}, 64, 64);
    ASSERT_TRUE(MaximumEntropy(observed, *plane, 4, TProgress()));
    ExpectNear(observed, TField(64, 1), 1e-4);

    TField scene = Scene(16);
    double raisedSum = 0;
    for (double v : scene.V)
        raisedSum += v == 0 ? 1 : v;
    TDataContainer restored = PlaneOf(scene);
    plane = MakePSFPlane({TPSFKind::Cauchy, 2}, 16, 16);
    ASSERT_TRUE(MaximumEntropy(restored, *plane, 12, TProgress()));
    const TField result = FieldOf(restored);
    EXPECT_GE(*std::min_element(result.V.begin(), result.V.end()), 0);
    EXPECT_NEAR(result.Sum(), raisedSum, raisedSum * 1e-5);
}

// The push needs two steps' changes and the last step is never pushed: two iterations are the
// plain ones, the third differs; and a plane whose samples the push would take below 0 keeps
// them positive (a multiplicative step cannot bring a 0 back).
TEST(Deconvolution, AggressivePushesFromTheThirdIteration) {
    const TField scene = Scene(16);
    const auto run = [&](int iterations, bool aggressive) {
        TDataContainer observed = PlaneOf(scene);
        auto plane = MakePSFPlane({TPSFKind::Gaussian, 1}, 16, 16);
        EXPECT_TRUE(LucyRichardson(observed, *plane, iterations, aggressive, TProgress()));
        return FieldOf(observed);
    };
    EXPECT_EQ(run(1, true).V, run(1, false).V);
    EXPECT_EQ(run(2, true).V, run(2, false).V);
    EXPECT_NE(run(3, true).V, run(3, false).V);
    const TField pushed = run(40, true);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (scene.At(x, y) > 0) EXPECT_GT(pushed.At(x, y), 0) << x << ", " << y;
}

// A stop during the run leaves the caller's plane as it was, and no iteration is reported after
// the one during which it came.
TEST(Deconvolution, StopLeavesThePlaneUnchanged) {
    const TField scene = Scene(16);
    for (TDeconvMethod method : AllMethods) {
        SCOPED_TRACE(static_cast<int>(method));
        TDataContainer observed = PlaneOf(scene);
        auto plane = MakePSFPlane({TPSFKind::Gaussian, 1}, 16, 16);
        std::atomic<bool> stop{false};
        int reported = 0;
        TDeconvParams params;
        params.Iterations = 10;
        params.Aggressive = true;
        const bool done =
            RunMethod(method, params, observed, *plane, TProgress(nullptr, &stop), [&](int k) {
                reported = k;
                if (k == 2) stop = true;
            });
        EXPECT_FALSE(done);
        EXPECT_EQ(reported, 2);
        ExpectNear(observed, scene, 0);
    }
}

} // namespace
} // namespace qv
