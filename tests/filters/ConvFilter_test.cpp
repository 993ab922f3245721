// The convolution filters against the weighted sum written out here (edge samples repeated,
// single-precision sums in grid order, the divisor rule, the kind's clamps) for every built-in
// kernel and an asymmetric custom one, on every kind and on planes smaller than the kernel; the
// direction of the kernels and the sign clipping on hand-made images; the preview bytes; the
// kernel check; cancel.
#include "FilterPlanes.h"
#include "filters/ConvCommand.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

// An asymmetric kernel with fractional weights summing to 11: a mirrored or transposed kernel,
// or a divisor taken from the wrong weights, gives other results.
TKernel Lopsided() {
    TKernel k{};
    for (int i = 0; i < 25; ++i)
        k[static_cast<std::size_t>(i)] = 0.37f * static_cast<float>(i) - 4.0f + (i == 3 ? 0.5f : 0);
    return k;
}

std::vector<float> RawSums(const TFilterPlanes& p, const TKernel& w) {
    float total = 0;
    for (float v : w)
        total += v;
    const float divisor = total == 0 ? 1 : total;
    std::vector<float> out;
    for (int y = 0; y < p.Facts.Height; ++y)
        for (int x = 0; x < p.Facts.Width; ++x)
            for (int c = 0; c < p.Channels(); ++c) {
                float s = 0;
                for (int k = -2; k <= 2; ++k)
                    for (int l = -2; l <= 2; ++l)
                        s += w[static_cast<std::size_t>((k + 2) * 5 + l + 2)] *
                             p.At(x + l, y + k, c);
                out.push_back(s / divisor);
            }
    return out;
}

// What the image keeps: grey below 0 to 0, into DataMin … DataMax, not below 0; colour into
// the kind's range.
std::vector<float> Kept(const TFilterPlanes& p, std::vector<float> v) {
    for (float& s : v) {
        if (p.Grey) {
            if (!(s >= 0)) s = 0;
            s = std::min(std::max(s, p.Facts.DataMin), p.Facts.DataMax);
            s = std::max(s, 0.0f);
        } else {
            s = std::min(std::max(s, 0.0f), p.Facts.ColourTop());
        }
    }
    return v;
}

std::vector<TKernel> AllKernels() {
    std::vector<TKernel> all;
    for (const TNamedKernel& k : BuiltInKernels())
        all.push_back(k.Weights);
    all.push_back(Lopsided());
    return all;
}

TEST(ConvFilter, EveryKernelOnEveryKindMatchesTheWeightedSum) {
    std::mt19937 random(3);
    const int sizes[][2] = {{41, 9}, {1, 1}, {3, 2}, {2, 6}};
    for (TImageKind kind : AllKinds)
        for (const auto& size : sizes)
            for (const TKernel& kernel : AllKernels()) {
                TFilterPlanes p = RandomFilterPlanes(kind, size[0], size[1], random);
                const std::vector<float> expected = Kept(p, RawSums(p, kernel));
                ASSERT_TRUE(
                    RunConvolution({kernel}, p.Facts, p.Grey.get(), p.Colour.get(), TProgress()));
                ASSERT_EQ(p.Copy(), expected)
                    << "kind " << static_cast<int>(kind) << ", " << size[0] << " x " << size[1]
                    << ", kernel starting " << kernel[0] << " " << kernel[6];
            }
}

// Tall enough for several bands on each thread: the ring of padded rows follows each band.
TEST(ConvFilter, ManyRowsOnThePoolMatchTheWeightedSum) {
    std::mt19937 random(4);
    for (TImageKind kind : {TImageKind::Grey32, TImageKind::RGB48}) {
        TFilterPlanes p = RandomFilterPlanes(kind, 203, 517, random);
        const std::vector<float> expected = Kept(p, RawSums(p, Lopsided()));
        ASSERT_TRUE(
            RunConvolution({Lopsided()}, p.Facts, p.Grey.get(), p.Colour.get(), TProgress()));
        EXPECT_EQ(p.Copy(), expected);
    }
}

const TKernel& Named(const char* name) {
    for (const TNamedKernel& k : BuiltInKernels())
        if (std::string(k.Name) == name) return k.Weights;
    throw std::logic_error(name);
}

// A horizontal step, darker above: the north kernel responds on the two rows at the step, the
// south kernel's response there is negative and clipped to 0, and flat parts give 0.
TEST(ConvFilter, PrewittNorthSeesBrighterBelowAndNegativeResponsesClipToZero) {
    auto step = [](int, int y, int) { return y < 3 ? 1000.0f : 2000.0f; };
    for (const char* name : {"Prewitt - North", "Prewitt - South"}) {
        TFilterPlanes p = MakeFilterPlanes(TImageKind::RGB48, 4, 6, step);
        ASSERT_TRUE(RunConvolution({Named(name)}, p.Facts, nullptr, p.Colour.get(), TProgress()));
        const bool north = std::string(name) == "Prewitt - North";
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(p.At(x, y, 1), (y == 2 || y == 3) && north ? 4000.0f : 0.0f)
                    << name << " at " << x << ", " << y;
    }
}

// Blur - Strong spreads a bright column over five columns by the kernel's column sums 5, 6, 9,
// 6, 5 of 31: nothing is lost.
TEST(ConvFilter, StrongBlurSpreadsALineOverFiveColumns) {
    TFilterPlanes p = MakeFilterPlanes(TImageKind::RGB48, 9, 5,
                                       [](int x, int, int) { return x == 4 ? 3100.0f : 0.0f; });
    ASSERT_TRUE(
        RunConvolution({Named("Blur - Strong")}, p.Facts, nullptr, p.Colour.get(), TProgress()));
    const float row[9] = {0, 0, 500, 600, 900, 600, 500, 0, 0};
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(p.At(x, y, 0), row[x]) << x << ", " << y;
}

// A uniform image: kernels with a non-zero sum leave it as it is (the edges repeat it); those
// summing to 0 give 0, which a grey image's data range lifts back to its one value.
TEST(ConvFilter, UniformImageStaysOrGivesZeroByTheKernelsSum) {
    for (const TNamedKernel& k : BuiltInKernels()) {
        float sum = 0;
        for (float w : k.Weights)
            sum += w;
        TFilterPlanes colour =
            MakeFilterPlanes(TImageKind::RGB24, 6, 4, [](int, int, int c) { return 40.0f + c; });
        TFilterPlanes grey =
            MakeFilterPlanes(TImageKind::Grey16, 6, 4, [](int, int, int) { return 12345.0f; });
        ASSERT_TRUE(
            RunConvolution({k.Weights}, colour.Facts, nullptr, colour.Colour.get(), TProgress()));
        ASSERT_TRUE(RunConvolution({k.Weights}, grey.Facts, grey.Grey.get(), nullptr, TProgress()));
        EXPECT_EQ(colour.At(3, 1, 2), sum == 0 ? 0.0f : 42.0f) << k.Name;
        EXPECT_EQ(grey.At(0, 3, 0), 12345.0f) << k.Name;
    }
}

TEST(ConvFilter, PreviewShowsTheUnclampedSumThroughTheDisplayRange) {
    std::mt19937 random(5);
    TFilterPlanes p = RandomFilterPlanes(TImageKind::Grey32, 13, 7, random);
    p.Facts.DisplayMin = 100;
    p.Facts.DisplayMax = 700;
    const std::vector<float> raw = RawSums(p, Named("Sharpen - Strong"));
    TScreenBitmap screen;
    ASSERT_TRUE(screen.SetSize(13, 7));
    const auto process = MakeConvolutionProcess({Named("Sharpen - Strong")}, p.Facts);
    process->DisplayRows(p.Facts, {p.Grey.get(), nullptr}, 0, 7, screen);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x) {
            long double t = 255.0L / 600 * (static_cast<long double>(raw[y * 13 + x]) - 100);
            t = t < 0 ? 0 : t > 255 ? 255 : t;
            const std::uint8_t* bgr = screen.Row(y) + 3 * x;
            EXPECT_EQ(bgr[0], static_cast<int>(std::nearbyint(t)));
            EXPECT_EQ(bgr[1], bgr[0]);
            EXPECT_EQ(bgr[2], bgr[0]);
        }
}

TEST(ConvFilter, KernelCheckAndAssembly) {
    TKernel zero{};
    EXPECT_EQ(AssembleKernel(zero), [] {
        TKernel k{};
        k[12] = 1;
        return k;
    }());
    EXPECT_EQ(AssembleKernel(Lopsided()), Lopsided());
    EXPECT_EQ(KernelDivisor(Named("Laplacian")), 1.0f);
    EXPECT_EQ(KernelDivisor(Named("Blur - Strong")), 31.0f);

    struct TCase {
        int Index;
        float Weight;
        const char* Says; // empty: usable
    } cases[] = {
        {12, 8, ""}, // the detector itself: sums to exactly 0, divided by 1
        {7, 16383, ""},
        {7, 16384, "Weight 8 (row 2, column 3)"},
        {24, NAN, "Weight 25 (row 5, column 5)"},
        {24, INFINITY, "Weight 25"},
    };
    for (const TCase& c : cases) {
        TKernel k = Named("Point Detector");
        k[static_cast<std::size_t>(c.Index)] = c.Weight;
        const std::string said = KernelProblem(k);
        if (*c.Says == 0)
            EXPECT_EQ(said, "") << c.Index << " " << c.Weight;
        else
            EXPECT_NE(said.find(c.Says), std::string::npos) << said;
    }
    // 10000 + 0.1 - 10000 - 0.1 in single precision is about -0.0004, not 0.
    TKernel residue{};
    residue[0] = 10000;
    residue[1] = 0.1f;
    residue[2] = -10000;
    residue[3] = -0.1f;
    EXPECT_NE(KernelProblem(residue).find("add up to"), std::string::npos);
    // A small sum that is meant: weights 0.25 and -0.24.
    TKernel small{};
    small[11] = 0.25f;
    small[13] = -0.24f;
    EXPECT_EQ(KernelProblem(small), "");
}

TEST(ConvFilter, CancelledRunLeavesThePlanesAsTheyWere) {
    std::mt19937 random(6);
    for (TImageKind kind : {TImageKind::Grey16, TImageKind::RGB24}) {
        TFilterPlanes p = RandomFilterPlanes(kind, 300, 2000, random);
        const std::vector<float> before = p.Copy();
        bool result = true;
        const int last = RunCancelledAtFirstReport(
            [&](const TProgress& progress) {
                return RunConvolution({Lopsided()}, p.Facts, p.Grey.get(), p.Colour.get(),
                                      progress);
            },
            result);
        EXPECT_FALSE(result);
        EXPECT_LT(last, 100);
        EXPECT_EQ(p.Copy(), before);
    }
}

} // namespace
