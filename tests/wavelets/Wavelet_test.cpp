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

// Builds wavelet layers from interleaved float samples and checks them, and the sharpening made
// from them, against values worked out here. Decompose allocates the layers before filling them
// and reports failure with EXPECT, since a fatal ASSERT cannot be used in a function that returns
// a value. S(k) and D(k) are indexed like the image's samples, but for three channels they hold Y,
// U, V. Tests pass the layers straight to WaveletSharpenRow or, inside TWaveletParams, to
// RunWaveletSharpen. The last test gets its layers from TWaveletDecomposition and compares that
// direct run with the command session.
std::shared_ptr<TWaveletLayers> Decompose(const std::vector<float>& image, int w, int h,
                                          int channels) {
    auto layers = std::make_shared<TWaveletLayers>(w, h, channels);
    EXPECT_TRUE(layers->Allocate());
    EXPECT_TRUE(DecomposeWavelets(image.data(), *layers, TProgress()));
    return layers;
}

// A fixed seed repeats the same samples on every run. The standard leaves the distribution's
// algorithm open, so values can differ between libraries; the tests therefore derive expectations
// from the samples and store none.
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
        // Converts in place; the second argument counts pixels, not floats. The layers of a colour
        // image must be compared with this, not with the RGB input.
        if (channels == 3) RGBToYUV(expected.data(), static_cast<std::size_t>(w) * h);
        for (int k = 1; k <= WaveletLevels; ++k)
            for (std::size_t i = 0; i < image.size(); ++i) {
                // Exact equality holds because the kernel's weights add up to its divisor: for
                // 700, (50 x 700 + 6 x 5600) / 98 = 68600 / 98 = 700.
                ASSERT_EQ(layers->D(k)[i], 0.0f) << k;
                ASSERT_EQ(layers->S(k)[i], expected[i]) << k;
            }
    }
}

// A pixel of 98 on black: S1 is 50 there and 6 around it, so D1 = 48 = 98 x 48/98; level k
// covers the (2k + 1)-square around it; the frame's details stay zero.
TEST(WaveletLayers, ABrightPixelSpreadsOneRingPerLevelAndTheFrameNeverChanges) {
    // The centre leaves room for five levels: at level 5 the square covers x 2 to 12 and y 1 to
    // 11, just inside the frame's rows 0 and 12.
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
                // Checked both ways: a pixel inside the square must have been reached, and one
                // outside must still be exactly zero.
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
    // Frame pixels lack a full ring of neighbours and are not smoothed, so the formula holds for
    // the interior only.
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x) {
            // Widening each sample before adding keeps the sum out of single precision; the cast
            // of the finished quotient is the one rounding to float.
            const auto at = [&](int dx, int dy) {
                return static_cast<long double>(image[(y + dy) * w + x + dx]);
            };
            const long double sum = at(-1, -1) + at(0, -1) + at(1, -1) + at(-1, 0) + at(1, 0) +
                                    at(-1, 1) + at(0, 1) + at(1, 1);
            const float expected = static_cast<float>((50 * at(0, 0) + 6 * sum) / 98);
            ASSERT_EQ(layers->S(1)[y * w + x], expected) << x << "," << y;
            // The detail is the single-precision difference from the already rounded S1, so that
            // rounding error goes into D1 instead of being lost.
            ASSERT_EQ(layers->D(1)[y * w + x], image[y * w + x] - expected);
        }
    // With two columns every pixel belongs to the frame, so even the last level must still equal
    // the input.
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
            // Adds from coarsest to finest, undoing the subtractions in reverse: S5 + D5 gives S4,
            // and so on down to the image.
            for (int k = 5; k >= 1; --k)
                sum += layers->D(k)[i];
            // Each subtraction and addition may round, so the tolerance scales with the range:
            // about 0.026 for 65535 and 0.0001 for 255.
            ASSERT_NEAR(sum, expected[i], top * 4e-7f) << channels << " at " << i;
        }
    }
}

TEST(WaveletLayers, LayersThatDoNotFitTheMemoryAreNotAllocated) {
    // One float plane of this size takes 3 x 2^40 x 4 bytes, 12 TiB. The pixel count 2^40 also
    // becomes 0 when cut to 32 bits, so a size computed that narrowly would look like an empty
    // request.
    TWaveletLayers huge(1 << 20, 1 << 20, 3);
    EXPECT_FALSE(huge.Allocate());
    EXPECT_FALSE(huge.Ok());
}

// ---- sharpening ----

// The initial weights give the image back exactly, through the run a command makes: grey 16-bit
// and float (with negative samples, and a NaN whose layers are NaN around it), and colour.
TEST(WaveletSharpen, WeightsOfOneGiveTheImageItself) {
    const int w = 20, h = 16;
    const std::size_t pixels = static_cast<std::size_t>(w) * h;
    struct TCase {
        TImageKind Kind;
        std::vector<float> Image;
    };
    std::vector<float> levels = Noise(pixels, 6, 65535);
    for (float& v : levels)
        v = std::nearbyint(v);
    std::vector<float> floats = Noise(pixels, 9, 1);
    for (float& v : floats)
        v -= 0.25f;
    // Smoothing spreads this NaN through the layers around it, yet the neighbours must come back
    // unchanged. A weight of 1 therefore has to skip its layer: multiplying by k - 1 = 0 would
    // still give NaN.
    floats[5 * w + 7] = NAN;
    std::vector<float> colour = Noise(3 * pixels, 10, 255);
    for (float& v : colour)
        v = std::nearbyint(v);
    const TCase cases[] = {{TImageKind::Grey16, levels},
                           {TImageKind::Grey32, floats},
                           {TImageKind::RGB24, colour}};
    for (const TCase& c : cases) {
        const bool grey = c.Kind != TImageKind::RGB24;
        TImageFacts facts;
        facts.Width = w;
        facts.Height = h;
        facts.Kind = c.Kind;
        facts.DataMin = grey ? -0.25f : 0;
        facts.DataMax = grey ? 65535 : 255;
        TWaveletParams params;
        // Weights are left at their defaults, which is what makes the run an identity.
        params.Layers = Decompose(c.Image, w, h, grey ? 1 : 3);
        TDataContainer plane(w, h);
        TDataContainerRGB planes(w, h);
        // The run works in place: this buffer is its input and, afterwards, the result that is
        // compared. TPlanes names just one container, the other pointer being null.
        float* samples = grey ? plane.Data() : planes.Data();
        std::copy(c.Image.begin(), c.Image.end(), samples);
        ASSERT_TRUE(RunWaveletSharpen(params, facts,
                                      grey ? TPlanes{&plane, nullptr} : TPlanes{nullptr, &planes},
                                      TProgress()));
        for (std::size_t i = 0; i < c.Image.size(); ++i) {
            // NaN never equals itself, so ASSERT_EQ would fail here even on a correct result.
            if (std::isnan(c.Image[i]))
                ASSERT_TRUE(std::isnan(samples[i])) << i;
            else
                ASSERT_EQ(samples[i], c.Image[i]) << static_cast<int>(c.Kind) << " at " << i;
        }
    }
}

// image + ((k1 - 1) D1 + … + (k5 - 1) D5) / 5 in single precision in layer order; only D1's weight
// reaches the finest band, and a weight of 6 adds its layer once more.
TEST(WaveletSharpen, EachWeightAddsItsOwnLayer) {
    const int w = 12, h = 10;
    const std::vector<float> image = Noise(static_cast<std::size_t>(w) * h, 7, 500);
    const auto layers = Decompose(image, w, h, 1);
    const std::array<float, 5> k{250, 1, 3, 40, 500};
    std::vector<float> row(w);
    // The row number selects the layers' row while the pointer selects the image's, so both must
    // mean row 4.
    WaveletSharpenRow(*layers, k, 4, image.data() + 4 * w, row.data());
    for (int x = 0; x < w; ++x) {
        const std::size_t i = 4 * w + x;
        float extra = 0;
        // Float addition depends on order, so the exact comparison needs the same sequence: layers
        // 1 to 5, weights of 1 skipped, one division at the end. Here the factors are 249, 2, 39
        // and 499, with D2 left out.
        for (int j = 0; j < 5; ++j)
            if (k[j] != 1) extra += (k[j] - 1) * layers->D(j + 1)[i];
        ASSERT_EQ(row[x], image[i] + extra / 5.0f) << x;
    }
    WaveletSharpenRow(*layers, {6, 1, 1, 1, 1}, 4, image.data() + 4 * w, row.data());
    for (int x = 0; x < w; ++x) {
        const std::size_t i = 4 * w + x;
        // (6 - 1) x D1 / 5 rounds at the product and again at the quotient, so it may miss D1 by a
        // little.
        ASSERT_NEAR(row[x], image[i] + layers->D(1)[i], 1e-3f) << x;
    }
}

// Colour: the luminance's addition goes to red, green and blue alike, so the luminance gains it
// and the chrominance stays the image's; a uniform image stays uniform whatever the weights.
TEST(WaveletSharpen, ColourChangesTheLuminanceOnly) {
    const int w = 10, h = 8;
    const std::vector<float> image = Noise(static_cast<std::size_t>(w) * h * 3, 8, 255);
    const auto layers = Decompose(image, w, h, 3);
    const std::array<float, 5> k{9, 2, 1, 1, 30};
    std::vector<float> row(3 * w);
    const float* in = image.data() + 3 * 3 * w;
    WaveletSharpenRow(*layers, k, 3, in, row.data());
    for (int x = 0; x < w; ++x) {
        // Index of the pixel's first sample, which is Y in the layers; the U and V details at i +
        // 1 and i + 2 play no part.
        const std::size_t i = 3 * (3 * w + x);
        float extra = 0;
        for (int j = 0; j < 5; ++j)
            if (k[j] != 1) extra += (k[j] - 1) * layers->D(j + 1)[i];
        extra /= 5.0f;
        float before[3] = {in[3 * x], in[3 * x + 1], in[3 * x + 2]};
        float after[3] = {row[3 * x], row[3 * x + 1], row[3 * x + 2]};
        // The sum is expected as it is, even where it leaves 0 to 255: the row function does not
        // clamp.
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(after[c], before[c] + extra) << x;
        RGBToYUV(before, 1);
        RGBToYUV(after, 1);
        // Y's weights add up to one, so an equal step in red, green and blue moves Y by that step
        // and cancels out of U and V.
        EXPECT_NEAR(after[0] - before[0], extra, 1e-3f);
        EXPECT_NEAR(after[1], before[1], 1e-3f);
        EXPECT_NEAR(after[2], before[2], 1e-3f);
    }
    const std::vector<float> uniform(3 * w * h, 77.0f);
    const auto flat = Decompose(uniform, w, h, 3);
    // Row 5 of the layers is paired with the image's first row, which works only because all rows
    // are identical.
    WaveletSharpenRow(*flat, k, 5, uniform.data(), row.data());
    for (int x = 0; x < w; ++x)
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(row[3 * x + c], 77.0f);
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
                // Unsigned wraparound makes this a repeatable generator. With 32-bit unsigned, v
                // >> 22 leaves 0 to 1023, so grey samples lie between 2000 and 3023.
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
        // Prepare takes the host and must come before Run; the layers are fetched once Run has
        // succeeded.
        ASSERT_TRUE(decomposition.Prepare(host));
        ASSERT_TRUE(decomposition.Run(TProgress()));
        TWaveletParams params;
        // D1 is added (30 - 1) / 5 = 5.8 times and D2 3.8 times, enough to change the stored
        // integer pixels.
        params.Weights = {30, 20, 1, 1, 1};
        params.Layers = decomposition.Layers();
        ASSERT_TRUE(params.Layers);

        TDataContainer plane(31, 23);
        TDataContainerRGB planes(31, 23);
        // The reference run sharpens these copies, so the host's image is still the untouched
        // input when the command starts.
        ImageToPlanes(host.Image, &plane, &planes);
        const TPlanes target = grey ? TPlanes{&plane, nullptr} : TPlanes{nullptr, &planes};
        ASSERT_TRUE(RunWaveletSharpen(params, facts, target, TProgress()));
        // The reference goes back into an image of the same size and depth, so the comparison is
        // between stored integer pixels, not floats.
        TFImage expected(host.Sink);
        ASSERT_EQ(grey ? expected.AllocateGrey(31, 23, 72, 72, 16)
                       : expected.AllocateRGB(31, 23, 72, 72, 24),
                  0);
        if (grey)
            PlaneToImage(expected, plane);
        else
            PlanesToImage(expected, planes);

        // Flattens an image into one number per pixel so that whole images compare with a single
        // equality; colour packs red, green and blue into 24 bits.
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
        // Must be taken before the command runs, as it is the reference for both the change and
        // the undo.
        const std::vector<std::uint32_t> before = pixels(host.Image);
        ASSERT_TRUE(
            test::RunCommand<TWaveletSession>(host, dispatcher, WaveletMessageBase, params));
        EXPECT_EQ(pixels(host.Image), pixels(expected));
        // Without a visible change, the undo check below would pass even if nothing had been
        // restored.
        EXPECT_NE(pixels(host.Image), before);
        ASSERT_EQ(RestoreUndo(host.Image, host.Undo), 0);
        EXPECT_EQ(pixels(host.Image), before);
    }
}

} // namespace
} // namespace qv
