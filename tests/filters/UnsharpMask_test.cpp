// The unsharp mask against its definition written out here: each pixel's box blur by running
// sums read at clamped coordinates, the sharpening in extended precision, colour on the
// luminance; on every kind, with radii beyond the image's size; the blur and the identity on
// hand-made rows; the RGB48 preview; progress and cancel.
#include "FilterPlanes.h"
#include "core/YUV.h"
#include "filters/UnsharpCommand.h"
#include "filters/UnsharpKernels.h"

#include <bit>
#include <cmath>
#include <limits>
#include <numeric>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

// value(x, y) of a w x h plane.
template <class TValue> std::vector<float> Blurred(int w, int h, int r, TValue value) {
    const float n = static_cast<float>(2 * r + 1);
    std::vector<float> across(static_cast<std::size_t>(w) * h), out(across.size());
    auto at = [&](const std::vector<float>& p, int x, int y) {
        return p[static_cast<std::size_t>(std::clamp(y, 0, h - 1)) * w + std::clamp(x, 0, w - 1)];
    };
    for (int y = 0; y < h; ++y) {
        float s = 0;
        for (int i = -r; i <= r; ++i)
            s += value(std::clamp(i, 0, w - 1), y);
        for (int x = 0; x < w; ++x) {
            if (x > 0) {
                s += value(std::clamp(x + r, 0, w - 1), y);
                s -= value(std::clamp(x - r - 1, 0, w - 1), y);
            }
            across[static_cast<std::size_t>(y) * w + x] = s / n;
        }
    }
    for (int x = 0; x < w; ++x) {
        float s = 0;
        for (int j = -r; j <= r; ++j)
            s += at(across, x, j);
        for (int y = 0; y < h; ++y) {
            if (y > 0) {
                s += at(across, x, y + r);
                s -= at(across, x, y - r - 1);
            }
            out[static_cast<std::size_t>(y) * w + x] = s / n;
        }
    }
    return out;
}

float Sharpened(float k, float v, float b) {
    return static_cast<float>(static_cast<long double>(k) * v -
                              (static_cast<long double>(k) - 1) * b);
}

// The result before the kind's clamps: grey values, or R, G, B per pixel.
std::vector<float> Unclamped(const TFilterPlanes& p, const TUnsharpParams& params) {
    const int w = p.Facts.Width, h = p.Facts.Height;
    const int r = static_cast<int>(std::nearbyint(params.Radius));
    std::vector<float> out = p.Copy();
    if (p.Grey) {
        const std::vector<float> blur =
            Blurred(w, h, r, [&](int x, int y) { return p.At(x, y, 0); });
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = Sharpened(params.Amount, out[i], blur[i]);
        return out;
    }
    RGBToYUV(out.data(), out.size() / 3);
    const std::vector<float> blur = Blurred(
        w, h, r, [&](int x, int y) { return out[(static_cast<std::size_t>(y) * w + x) * 3]; });
    for (std::size_t i = 0; i < blur.size(); ++i)
        out[3 * i] = Sharpened(params.Amount, out[3 * i], blur[i]);
    YUVToRGB(out.data(), out.size() / 3);
    return out;
}

// Grey below 0 to 0, then into DataMin … DataMax (an image wholly below 0 stays there); colour
// into the kind's range.
std::vector<float> Kept(const TFilterPlanes& p, std::vector<float> v) {
    for (float& s : v) {
        if (p.Grey) {
            s = std::max(s, 0.0f);
            s = std::min(std::max(s, p.Facts.DataMin), p.Facts.DataMax);
        } else {
            s = std::min(std::max(s, 0.0f), p.Facts.ColourTop());
        }
    }
    return v;
}

TEST(UnsharpMask, EveryKindMatchesTheDefinition) {
    std::mt19937 random(21);
    const int sizes[][2] = {{37, 23}, {1, 1}, {5, 3}, {2, 9}, {16, 17}};
    const TUnsharpParams params[] = {{1, 0}, {1, 1}, {3, 4}, {20, 40}, {2.4f, 7}};
    for (TImageKind kind : AllKinds)
        for (const auto& size : sizes)
            for (const TUnsharpParams& q : params) {
                TFilterPlanes p = RandomFilterPlanes(kind, size[0], size[1], random);
                const std::vector<float> expected = Kept(p, Unclamped(p, q));
                ASSERT_TRUE(RunUnsharpMask(q, p.Facts, p.Grey.get(), p.Colour.get(), TProgress()));
                ASSERT_EQ(p.Copy(), expected)
                    << "kind " << static_cast<int>(kind) << ", " << size[0] << " x " << size[1]
                    << ", radius " << q.Radius << ", amount " << q.Amount;
            }
}

// The defaults (the dialog's and a bare batch line's) sharpen mildly: a soft star on a sky gets a
// higher peak, the sky far from it stays, and nothing is blurred.
TEST(UnsharpMask, DefaultsSharpenAStarMildly) {
    const TUnsharpParams defaults;
    const int w = 21, h = 21, c = 10;
    TFilterPlanes p = MakeFilterPlanes(TImageKind::Grey32, w, h, [&](int x, int y, int) {
        const float r2 = static_cast<float>((x - c) * (x - c) + (y - c) * (y - c));
        return 100.0f + 1000.0f * std::exp(-r2 / 8.0f);
    });
    p.Facts.DataMax = 65535; // room above the peak
    const float peak = p.At(c, c, 0), sky = p.At(0, 0, 0);
    ASSERT_TRUE(
        RunUnsharpMask(defaults, p.Facts, p.Grey.get(), p.Colour.get(), TProgress()));
    EXPECT_GT(p.At(c, c, 0), peak * 1.05f);
    EXPECT_LT(p.At(c, c, 0), peak * 2);
    EXPECT_FLOAT_EQ(p.At(0, 0, 0), sky);
}

TEST(UnsharpMask, ManyRowsOnThePoolMatchTheDefinition) {
    std::mt19937 random(22);
    for (TImageKind kind : {TImageKind::Grey32, TImageKind::RGB48}) {
        TFilterPlanes p = RandomFilterPlanes(kind, 301, 411, random);
        const TUnsharpParams q{7, 3};
        const std::vector<float> expected = Kept(p, Unclamped(p, q));
        ASSERT_TRUE(RunUnsharpMask(q, p.Facts, p.Grey.get(), p.Colour.get(), TProgress()));
        EXPECT_EQ(p.Copy(), expected);
    }
}

// Amount 0 gives the blur: a radius of 2 over three samples repeats the edge ones, and still
// divides by 5. Amount 1 gives the samples back.
TEST(UnsharpMask, AmountZeroIsTheBoxBlurAndOneTheImage) {
    const float row[] = {0, 3, 6};
    for (float amount : {0.0f, 1.0f}) {
        TFilterPlanes p =
            MakeFilterPlanes(TImageKind::Grey32, 3, 1, [&](int x, int, int) { return row[x]; });
        ASSERT_TRUE(RunUnsharpMask({2, amount}, p.Facts, p.Grey.get(), nullptr, TProgress()));
        const std::vector<float> expected = amount == 0
                                                ? std::vector<float>{9.0f / 5, 15.0f / 5, 21.0f / 5}
                                                : std::vector<float>{0, 3, 6};
        EXPECT_EQ(p.Copy(), expected) << amount;
    }
}

// The colour round trip is not exact: amount 1 moves RGB48 values by a few units at most.
TEST(UnsharpMask, AmountOneKeepsColourUpToTheRoundTrip) {
    std::mt19937 random(23);
    TFilterPlanes p = RandomFilterPlanes(TImageKind::RGB48, 20, 20, random);
    const std::vector<float> before = p.Copy();
    ASSERT_TRUE(RunUnsharpMask({3, 1}, p.Facts, nullptr, p.Colour.get(), TProgress()));
    const std::vector<float> after = p.Copy();
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_NEAR(after[i], before[i], 25) << i;
}

TEST(UnsharpMask, PreviewDividesRGB48By255AndShowsGreyThroughTheDisplayRange) {
    std::mt19937 random(24);
    for (TImageKind kind : {TImageKind::RGB48, TImageKind::Grey16}) {
        TFilterPlanes p = RandomFilterPlanes(kind, 11, 6, random);
        p.Facts.DisplayMin = 1000;
        p.Facts.DisplayMax = 50000;
        const TUnsharpParams q{2, 5};
        const std::vector<float> values = Unclamped(p, q);
        auto process = MakeUnsharpProcess(q, p.Facts);
        ASSERT_TRUE(process->Prepare({p.Grey.get(), p.Colour.get()}, TProgress()));
        TScreenBitmap screen;
        ASSERT_TRUE(screen.SetSize(11, 6));
        process->DisplayRows(p.Facts, {p.Grey.get(), p.Colour.get()}, 0, 6, screen);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 11; ++x)
                for (int c = 0; c < 3; ++c) {
                    const std::size_t i = static_cast<std::size_t>(y) * 11 + x;
                    long double t =
                        p.Grey ? (values[i] - 1000.0L) * 255 / 49000 : values[3 * i + c] / 255.0L;
                    t = t < 0 ? 0 : t > 255 ? 255 : t;
                    EXPECT_EQ(screen.Row(y)[3 * x + (p.Grey ? c : 2 - c)],
                              static_cast<int>(std::nearbyint(t)));
                }
    }
}

TEST(UnsharpMask, ProgressShowsTheBlurAsTheFirstHalfAndCancelKeepsThePlanes) {
    std::mt19937 random(25);
    TFilterPlanes p = RandomFilterPlanes(TImageKind::RGB24, 400, 300, random);
    std::vector<int> reports;
    ASSERT_TRUE(
        RunUnsharpMask({4, 2}, p.Facts, nullptr, p.Colour.get(),
                       TProgress([&](int percent) { reports.push_back(percent); }, nullptr)));
    EXPECT_NE(std::find(reports.begin(), reports.end(), 25), reports.end());
    EXPECT_NE(std::find(reports.begin(), reports.end(), 50), reports.end());
    EXPECT_GE(reports.back(), 99);

    const std::vector<float> before = p.Copy();
    bool result = true;
    RunCancelledAtFirstReport(
        [&](const TProgress& progress) {
            return RunUnsharpMask({4, 2}, p.Facts, nullptr, p.Colour.get(), progress);
        },
        result);
    EXPECT_FALSE(result);
    EXPECT_EQ(p.Copy(), before);
    EXPECT_FALSE(RunUnsharpMask({21, 2}, p.Facts, nullptr, p.Colour.get(), TProgress()));
}

// The eight-pixel colour and luminance kernels against the portable rows, bit for bit: random
// RGB48 rows with values past both ends, NaN, infinities, -0, the largest floats and tiny ones
// among them (they send their groups to the portable row), every width up to three groups and a
// tail and one long row, in place and into another row.
TEST(UnsharpMask, TheColourKernelsGiveExactlyThePortableRows) {
    const TColourSharpenKernel kernel = Avx512ColourSharpenKernel();
    const TLuminanceKernel luminance = Avx512LuminanceKernel();
    if (!kernel || !luminance) GTEST_SKIP() << "this processor has no AVX-512 F";
    const float odd[] = {std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(),
                         -0.0f,
                         3.4e38f,
                         -3.4e38f,
                         1e-40f,
                         -7,
                         70000};
    const auto same = [](const std::vector<float>& a, const std::vector<float>& b) {
        for (std::size_t i = 0; i < a.size(); ++i)
            if (std::bit_cast<std::uint32_t>(a[i]) != std::bit_cast<std::uint32_t>(b[i]))
                return testing::AssertionFailure() << "sample " << i;
        return testing::AssertionSuccess();
    };
    std::mt19937 random(26);
    std::vector<int> widths(31);
    std::iota(widths.begin(), widths.end(), 0);
    widths.push_back(2000);
    for (const int width : widths)
        // Whole amounts give sharpened values that fall on ties of float rounding often; 1e-3
        // is an amount whose k - 1 is too long for exact products in double.
        for (const float k : {0.0f, 1e-3f, 1.0f, 2.5f, 3.0f, 40.0f})
            for (const bool oddValues : {false, true}) {
                std::vector<float> in(3 * static_cast<std::size_t>(width)), blur(width);
                for (float& v : in) v = static_cast<float>(random() % 65536);
                for (float& v : blur) v = static_cast<float>(random() % 6553600) / 100;
                if (oddValues && width > 0)
                    for (const float v : odd) in[random() % in.size()] = v;
                std::vector<float> expected(in.size()), out(in.size()), inPlace = in;
                PortableColourSharpenRow(k, 65535, in.data(), blur.data(), expected.data(), width);
                kernel(k, 65535, in.data(), blur.data(), out.data(), width,
                       &PortableColourSharpenRow);
                kernel(k, 65535, inPlace.data(), blur.data(), inPlace.data(), width,
                       &PortableColourSharpenRow);
                EXPECT_TRUE(same(out, expected)) << "width " << width << ", k " << k;
                EXPECT_TRUE(same(inPlace, expected)) << "in place, width " << width << ", k " << k;

                std::vector<float> y(width), yExpected(width);
                RGBToLuminance(in.data(), y.size(), yExpected.data());
                luminance(in.data(), y.size(), y.data(), &RGBToLuminance);
                EXPECT_TRUE(same(y, yExpected)) << "luminance, width " << width;
            }
}

} // namespace

// A process of a new amount takes the blur of an earlier one of the same radius instead of
// blurring again: given planes whose pixels it must not read for the blur, it still sharpens
// against the earlier blur. A new radius, or another size, blurs again.
TEST(UnsharpMask, NewAmountTakesTheEarlierBlurNewRadiusBlursAgain) {
    std::mt19937 random(24);
    for (TImageKind kind : {TImageKind::Grey32, TImageKind::RGB24}) {
        TFilterPlanes p = RandomFilterPlanes(kind, 19, 11, random);
        TFilterPlanes flat = MakeFilterPlanes(kind, 19, 11, [](int, int, int) { return 7.0f; });
        flat.Facts = p.Facts;
        const TPlanes image{p.Grey.get(), p.Colour.get()};
        const TPlanes other{flat.Grey.get(), flat.Colour.get()};
        const TPreparedProcess earlier = PrepareProcess<TUnsharpParams, MakeUnsharpProcess>(
            {3, 0}, p.Facts, image, TProgress());
        ASSERT_TRUE(earlier.Ok && earlier.Process);

        const TUnsharpParams next{3, 5};
        const TPreparedProcess taken = PrepareProcess<TUnsharpParams, MakeUnsharpProcess>(
            next, p.Facts, other, TProgress(), earlier.Process.get());
        ASSERT_TRUE(taken.Ok && taken.Process);
        const std::vector<float> expected = Kept(p, Unclamped(p, next));
        ASSERT_TRUE(RunProcess(*taken.Process, p.Facts, image, TProgress()));
        EXPECT_EQ(p.Copy(), expected) << static_cast<int>(kind);

        TImageFacts wider = p.Facts;
        wider.Width += 1;
        for (const auto& [params, facts] :
             {std::pair{TUnsharpParams{4, 5}, p.Facts}, std::pair{TUnsharpParams{3, 5}, wider}}) {
            auto fresh = MakeUnsharpProcess(params, facts);
            EXPECT_FALSE(fresh->TakeSetUp(*earlier.Process)) << params.Radius;
        }
    }
}
