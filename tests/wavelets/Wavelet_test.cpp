// The wavelet layers on small planes whose decomposition is known (a constant, a single bright
// pixel, a level computed here in extended precision), the layers summing back to the image, and
// sharpening's recombination, also as a command.
#include "core/ThreadHelper.h"
#include "core/YUV.h"
#include "support/AdjustHost.h"
#include "wavelets/WaveletCommand.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace qv {
namespace {

std::shared_ptr<TWaveletLayers> Decompose(const std::vector<float>& image, int w, int h,
                                          int channels) {
    auto layers = std::make_shared<TWaveletLayers>(w, h, channels);
    EXPECT_TRUE(layers->Allocate());
    EXPECT_TRUE(DecomposeWavelets(image.data(), *layers, TProgress()));
    return layers;
}

std::vector<float> Noise(std::size_t n, unsigned seed, float top) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(0, top);
    std::vector<float> v(n);
    for (float& x : v)
        x = value(random);
    return v;
}

TEST(WaveletLayers, UniformImagesHaveNoDetail) {
    for (const int channels : {1, 3}) {
        const int w = 9, h = 7;
        std::vector<float> image(static_cast<std::size_t>(w) * h * channels);
        for (std::size_t i = 0; i < image.size(); ++i)
            image[i] = channels == 1 ? 700.0f : 40.0f * (1 + i % 3);
        const auto layers = Decompose(image, w, h, channels);
        std::vector<float> expected = image;
        if (channels == 3) RGBToYUV(expected.data(), static_cast<std::size_t>(w) * h);
        for (int k = 1; k <= WaveletLevels; ++k)
            for (std::size_t i = 0; i < image.size(); ++i) {
                ASSERT_EQ(layers->D(k)[i], 0.0f) << k;
                ASSERT_EQ(layers->S(k)[i], expected[i]) << k;
            }
    }
}

// A pixel of 98 on black: S1 is 50 there and 6 around it, so D1 = 48 = 98 x 48/98; level k
// covers the (2k + 1)-square around it; the frame's details stay zero.
TEST(WaveletLayers, ABrightPixelSpreadsOneRingPerLevelAndTheFrameNeverChanges) {
    const int w = 15, h = 13, cx = 7, cy = 6;
    std::vector<float> image(static_cast<std::size_t>(w) * h, 0.0f);
    image[cy * w + cx] = 98;
    const auto layers = Decompose(image, w, h, 1);
    EXPECT_EQ(layers->S(1)[cy * w + cx], 50.0f);
    EXPECT_EQ(layers->S(1)[cy * w + cx + 1], 6.0f);
    EXPECT_EQ(layers->D(1)[cy * w + cx], 48.0f);
    for (int k = 1; k <= WaveletLevels; ++k)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool inside = std::abs(x - cx) <= k && std::abs(y - cy) <= k;
                ASSERT_EQ(layers->S(k)[y * w + x] != 0, inside) << k << " at " << x << "," << y;
                if (x == 0 || y == 0 || x == w - 1 || y == h - 1) {
                    ASSERT_EQ(layers->D(k)[y * w + x], 0.0f) << k;
                }
            }
}

// Level 1 of a noise image against (50 c + 6 Σ neighbours) / 98 in long double, bit for bit;
// a plane two pixels wide is not smoothed at all.
TEST(WaveletLayers, SmoothingIsTheKernelInExtendedPrecision) {
    const int w = 37, h = 11;
    const std::vector<float> image = Noise(static_cast<std::size_t>(w) * h, 3, 65535);
    const auto layers = Decompose(image, w, h, 1);
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x) {
            const auto at = [&](int dx, int dy) {
                return static_cast<long double>(image[(y + dy) * w + x + dx]);
            };
            const long double sum = at(-1, -1) + at(0, -1) + at(1, -1) + at(-1, 0) + at(1, 0) +
                                    at(-1, 1) + at(0, 1) + at(1, 1);
            const float expected = static_cast<float>((50 * at(0, 0) + 6 * sum) / 98);
            ASSERT_EQ(layers->S(1)[y * w + x], expected) << x << "," << y;
            ASSERT_EQ(layers->D(1)[y * w + x], image[y * w + x] - expected);
        }
    const std::vector<float> narrow = Noise(2 * 9, 4, 100);
    const auto thin = Decompose(narrow, 2, 9, 1);
    for (std::size_t i = 0; i < narrow.size(); ++i) {
        ASSERT_EQ(thin->S(WaveletLevels)[i], narrow[i]);
        ASSERT_EQ(thin->D(3)[i], 0.0f);
    }
}

// S5 + D1 + … + D5 gives the image back (colour: its Y, U, V) within single-precision rounding.
TEST(WaveletLayers, TheLayersSumBackToTheImage) {
    for (const int channels : {1, 3}) {
        const int w = 40, h = 33;
        const std::size_t pixels = static_cast<std::size_t>(w) * h;
        const std::vector<float> image = Noise(pixels * channels, 5, channels == 1 ? 65535 : 255);
        const auto layers = Decompose(image, w, h, channels);
        std::vector<float> expected = image;
        if (channels == 3) RGBToYUV(expected.data(), pixels);
        const float top = channels == 1 ? 65535.0f : 255.0f;
        for (std::size_t i = 0; i < image.size(); ++i) {
            float sum = layers->S(5)[i];
            for (int k = 5; k >= 1; --k)
                sum += layers->D(k)[i];
            ASSERT_NEAR(sum, expected[i], top * 4e-7f) << channels << " at " << i;
        }
    }
}

TEST(WaveletLayers, LayersThatDoNotFitTheMemoryAreNotAllocated) {
    TWaveletLayers huge(1 << 20, 1 << 20, 3);
    EXPECT_FALSE(huge.Allocate());
    EXPECT_FALSE(huge.Ok());
}

// ---- sharpening ----

TEST(WaveletSharpen, WeightsOfOneGiveTheFirstLevelPlusAFifthOfAllDetail) {
    const int w = 20, h = 16;
    const std::vector<float> image = Noise(static_cast<std::size_t>(w) * h, 6, 1000);
    const auto layers = Decompose(image, w, h, 1);
    std::vector<float> row(w);
    for (int y = 0; y < h; ++y) {
        WaveletSharpenRow(*layers, {1, 1, 1, 1, 1}, y, row.data());
        for (int x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            ASSERT_NEAR(row[x], layers->S(1)[i] + (image[i] - layers->S(5)[i]) / 5, 1e-3f);
            // The frame: no detail, and S1 is the image there.
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1) {
                ASSERT_NEAR(row[x], image[i], 1e-3f);
            }
        }
    }
}

// The formula's own order: ((k1 D1 + S1) + (k2 D2 + S1) + …) / 5 in single precision; only D1's
// weight reaches the finest band.
TEST(WaveletSharpen, EachWeightScalesItsOwnLayerInSinglePrecision) {
    const int w = 12, h = 10;
    const std::vector<float> image = Noise(static_cast<std::size_t>(w) * h, 7, 500);
    const auto layers = Decompose(image, w, h, 1);
    const std::array<float, 5> k{250, 1, 3, 40, 500};
    std::vector<float> row(w);
    WaveletSharpenRow(*layers, k, 4, row.data());
    for (int x = 0; x < w; ++x) {
        const std::size_t i = 4 * w + x;
        const float s1 = layers->S(1)[i];
        float sum = k[0] * layers->D(1)[i] + s1;
        for (int j = 1; j < 5; ++j)
            sum = sum + (k[j] * layers->D(j + 1)[i] + s1);
        ASSERT_EQ(row[x], sum / 5.0f) << x;
    }
}

// Colour: Y recombined, U and V of S1, back to red, green and blue; a uniform image stays
// uniform whatever the weights.
TEST(WaveletSharpen, ColourRecombinesTheLuminanceOnly) {
    const int w = 10, h = 8;
    const std::vector<float> image = Noise(static_cast<std::size_t>(w) * h * 3, 8, 255);
    const auto layers = Decompose(image, w, h, 3);
    const std::array<float, 5> k{9, 2, 1, 1, 30};
    std::vector<float> row(3 * w), grey(w);
    WaveletSharpenRow(*layers, k, 3, row.data());
    for (int x = 0; x < w; ++x) {
        const std::size_t i = 3 * (3 * w + x);
        float y = k[0] * layers->D(1)[i] + layers->S(1)[i];
        for (int j = 1; j < 5; ++j)
            y = y + (k[j] * layers->D(j + 1)[i] + layers->S(1)[i]);
        float expected[3] = {y / 5.0f, layers->S(1)[i + 1], layers->S(1)[i + 2]};
        YUVToRGB(expected, 1);
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(row[3 * x + c], expected[c]) << x;
    }
    const auto flat = Decompose(std::vector<float>(3 * w * h, 77.0f), w, h, 3);
    WaveletSharpenRow(*flat, k, 5, row.data());
    for (int x = 1; x < w; ++x)
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(row[3 * x + c], row[c]);
}

TEST(WaveletCommand, TheWorkerGivesThePublicRunsResultAndUndoTakesItBack) {
    for (const bool grey : {true, false}) {
        test::TTestHost host;
        TDispatcher dispatcher;
        ASSERT_EQ(grey ? host.Image.AllocateGrey(31, 23, 72, 72, 16)
                       : host.Image.AllocateRGB(31, 23, 72, 72, 24),
                  0);
        unsigned v = 3;
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 31; ++x) {
                v = v * 1664525u + 1013904223u;
                if (grey)
                    host.Image.SetGrey16(x, y, static_cast<std::uint16_t>(2000 + (v >> 22)));
                else
                    host.Image.SetPixel24(x, y, v >> 8);
            }
        host.Image.ComputeDisplayRange();
        host.Image.UpdateBitmap();
        const TImageFacts facts = FactsOf(host.Image);
        TWaveletDecomposition decomposition;
        ASSERT_TRUE(decomposition.Prepare(host));
        ASSERT_TRUE(decomposition.Run(TProgress()));
        TWaveletParams params;
        params.Weights = {30, 20, 1, 1, 1};
        params.Layers = decomposition.Layers();
        ASSERT_TRUE(params.Layers);

        TDataContainer plane(31, 23);
        TDataContainerRGB planes(31, 23);
        ImageToPlanes(host.Image, &plane, &planes);
        const TPlanes target = grey ? TPlanes{&plane, nullptr} : TPlanes{nullptr, &planes};
        ASSERT_TRUE(RunWaveletSharpen(params, facts, target, TProgress()));
        TFImage expected(host.Sink);
        ASSERT_EQ(grey ? expected.AllocateGrey(31, 23, 72, 72, 16)
                       : expected.AllocateRGB(31, 23, 72, 72, 24),
                  0);
        if (grey)
            PlaneToImage(expected, plane);
        else
            PlanesToImage(expected, planes);

        const auto pixels = [grey](const TFImage& image) {
            std::vector<std::uint32_t> out;
            for (int y = 0; y < 23; ++y)
                for (int x = 0; x < 31; ++x) {
                    const TBGR p = grey ? TBGR{} : image.GetPixel24(x, y);
                    out.push_back(grey ? image.GetGrey16(x, y)
                                       : (p.Red << 16 | p.Green << 8 | p.Blue));
                }
            return out;
        };
        const std::vector<std::uint32_t> before = pixels(host.Image);
        ASSERT_TRUE(
            test::RunCommand<TWaveletSession>(host, dispatcher, WaveletMessageBase, params));
        EXPECT_EQ(pixels(host.Image), pixels(expected));
        EXPECT_NE(pixels(host.Image), before);
        ASSERT_EQ(RestoreUndo(host.Image, host.Undo), 0);
        EXPECT_EQ(pixels(host.Image), before);
    }
}

} // namespace
} // namespace qv
