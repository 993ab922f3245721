// Hue, saturation and lightness over real colour images: the HLS round trip, the Part's cases per
// kind through the entry point and the worker, and the preview.
#include "support/AdjustHost.h"
#include "support/ToneImages.h"
#include "tone/HSI.h"
#include "tone/HSIKernels.h"
#include "tone/Hls.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>

using namespace qv;
using namespace qv::test;

namespace {

using K = TImageKind;

TEST(Hls, ConvertsBothWaysAndMarksGreyWithoutAHue) {
    const struct {
        double r, g, b, h, l, s;
    } cases[] = {
        {1, 0, 0, 0, 0.5, 1},
        {0, 1, 0, 120, 0.5, 1},
        {0, 0, 1, 240, 0.5, 1},
        {1, 0, 1, 300, 0.5, 1},
        {0.5, 0.25, 0.25, 0, 0.375, 1.0 / 3},
        {0.75, 0.75, 0.5, 60, 0.625, 1.0 / 3},
    };
    for (const auto& c : cases) {
        const THls hls = RgbToHls(c.r, c.g, c.b);
        EXPECT_DOUBLE_EQ(hls.H, c.h) << c.r << c.g << c.b;
        EXPECT_DOUBLE_EQ(hls.L, c.l);
        EXPECT_DOUBLE_EQ(hls.S, c.s);
        const TRgbUnit back = HlsToRgb(hls.H, hls.L, hls.S);
        EXPECT_NEAR(back.R, c.r, 1e-15);
        EXPECT_NEAR(back.G, c.g, 1e-15);
        EXPECT_NEAR(back.B, c.b, 1e-15);
    }
    const THls grey = RgbToHls(0.3, 0.3, 0.3);
    EXPECT_TRUE(std::isnan(grey.H));
    EXPECT_EQ(grey.S, 0);
    const TRgbUnit back = HlsToRgb(grey.H, grey.L, 0);
    EXPECT_EQ(back.R, 0.3);
    EXPECT_EQ(back.B, 0.3);
    // The hue wraps once into 0 … 360 before the sector is chosen.
    EXPECT_EQ(HlsValue(0.2, 0.8, 390), 0.2 + 0.6 * 30 / 60);
    EXPECT_EQ(HlsValue(0.2, 0.8, -30), 0.2);
}

// Every pixel of a one-row image of the given (r, g, b) triples after the command.
std::vector<float> Adjusted(K kind, const THSIParams& params, const std::vector<float>& rgb) {
    TTestHost host;
    MakeImage(host.Image, kind, static_cast<int>(rgb.size() / 3), 1, rgb);
    TImagePlanes planes(host.Image);
    EXPECT_TRUE(RunHSI(params, FactsOf(host.Image), planes.Planes(), TProgress()));
    // The worker through the session writes the same into the image.
    TDispatcher dispatcher;
    EXPECT_TRUE((RunCommand<THSISession>(host, dispatcher, HSIMessageBase, params)));
    std::vector<float> image;
    for (int x = 0; x < host.Image.Width; ++x) {
        const TRGB16 c = kind == K::RGB24 ? TRGB16{host.Image.GetPixel24(x, 0).Red,
                                                   host.Image.GetPixel24(x, 0).Green,
                                                   host.Image.GetPixel24(x, 0).Blue}
                                          : host.Image.GetPixel48(x, 0);
        image.insert(image.end(), {float(c.Red), float(c.Green), float(c.Blue)});
    }
    std::vector<float> rounded = planes.Samples();
    for (float& v : rounded)
        v = std::nearbyint(v);
    EXPECT_EQ(rounded, image) << "entry point and worker agree";
    return image;
}

TEST(HSI, ThePartsCasesOnBothColourKinds) {
    const struct {
        const char* what;
        THSIParams params;
        std::vector<float> in, out; // 24-bit levels
    } cases[] = {
        {"hue +120 turns red green", {120, 0, 0}, {255, 0, 0}, {0, 255, 0}},
        {"hue -120 turns red blue", {-120, 0, 0}, {255, 0, 0}, {0, 0, 255}},
        {"hue +180 wraps", {180, 0, 0}, {0, 0, 255, 255, 0, 0}, {255, 255, 0, 0, 255, 255}},
        // l = 0.5: 127.5 rounds to even on 24-bit.
        {"saturation -100 turns red grey", {0, -100, 0}, {255, 0, 0}, {128, 128, 128}},
        {"saturation leaves grey grey",
         {40, 60, 0},
         {100, 100, 100, 0, 0, 0},
         {100, 100, 100, 0, 0, 0}},
        {"lightness +100 is white", {0, 0, 100}, {10, 200, 30}, {255, 255, 255}},
        {"lightness -100 is black", {0, 0, -100}, {10, 200, 30}, {0, 0, 0}},
        // c + (255 - c) / 2: 5 + 127.5, 100 + 77.5, 255.
        {"lightness +50 goes halfway", {0, 0, 50}, {10, 100, 255}, {132, 178, 255}},
        {"lightness -50 halves", {0, 0, -50}, {10, 101, 255}, {5, 50, 128}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Adjusted(K::RGB24, c.params, c.in), c.out) << c.what;
        // 48-bit: the same levels times 257, where the halves no longer fall on a level.
        std::vector<float> wide = c.in;
        for (float& v : wide)
            v *= 257;
        const std::vector<float> out = Adjusted(K::RGB48, c.params, wide);
        for (std::size_t i = 0; i < out.size(); ++i)
            EXPECT_NEAR(out[i] / 257, c.out[i], 0.5 + 1.0 / 257) << c.what << ", 48-bit " << i;
    }
}

TEST(HSI, NoChangeKeepsEveryPixelThroughTheRoundTrip) {
    std::mt19937 random(12);
    for (const K kind : {K::RGB24, K::RGB48}) {
        const int top = kind == K::RGB24 ? 255 : 65535;
        std::vector<float> rgb;
        for (int i = 0; i < 3 * 500; ++i)
            rgb.push_back(static_cast<float>(random() % (top + 1)));
        EXPECT_EQ(Adjusted(kind, {}, rgb), rgb);
    }
}

// Every kernel this processor runs against the pixel-by-pixel steps, bit for bit, on random
// pixels with grey ones, black, white and pure secondaries among them, in a row of 1117 pixels
// (lone groups and a tail after the paired groups). The last parameters send groups the other
// way: a shift past a full turn leaves hues outside 0 … 360, and a shift of -2^-46 puts a yellow's
// hue just below 60 while the hue 120 degrees on rounds onto 180.
TEST(HSI, EachKernelGivesExactlyThePixelByPixelResult) {
    const THSIParams params[] = {{},
                                 {120, 0, 0},
                                 {-170, 35, 0},
                                 {33, -100, 20},
                                 {180, 100, -45},
                                 {-5, -20, 100},
                                 {90, 60, -100},
                                 {500, 10, 0},
                                 {-0x1p-46f, 0, 30}};
    std::mt19937 random(5);
    for (const float top : {255.0f, 65535.0f}) {
        std::vector<float> in;
        for (int i = 0; i < 1014; ++i) {
            const float r = static_cast<float>(random() % (static_cast<int>(top) + 1));
            const float g =
                i % 5 == 0 ? r : static_cast<float>(random() % (static_cast<int>(top) + 1));
            const float b = i % 5 == 0 ? r : i % 7 == 0 ? g : static_cast<float>(random() % 256);
            if (i % 11 == 0) {
                const float secondaries[3][3] = {{top, top, 0}, {0, top, top}, {top, 0, top}};
                const float* c = secondaries[i / 11 % 3];
                in.insert(in.end(), {c[0], c[1], c[2]});
                continue;
            }
            in.insert(in.end(), {r, g, b});
        }
        // Yellows whose lightened green lies next to a float rounding midpoint, where a hue
        // rounded onto a sector's edge shows.
        for (int j = 1; j <= 100; ++j) {
            const float y = 76.5f + j / 65536.0f;
            in.insert(in.end(), {y, y, 25.5f});
        }
        in.insert(in.end(), {0, 0, 0, top, top, top, top, 0, 0});
        const int pixels = static_cast<int>(in.size() / 3);
        for (const THSIParams& p : params) {
            std::vector<float> expected(in.size());
            for (int x = 0; x < pixels; ++x)
                AdjustHSI(p, top, &in[3 * x], &expected[3 * x]);
            const THSIConstants k = HSIConstants(p, top);
            for (const auto& [name, row] :
                 {std::pair{"baseline", BaselineHSIRow()}, std::pair{"AVX2", Avx2HSIRow()},
                  std::pair{"AVX-512", Avx512HSIRow()}}) {
                if (!row) continue;
                std::vector<float> out(in.size());
                row(k, in.data(), out.data(), pixels);
                for (std::size_t i = 0; i < out.size(); ++i)
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(out[i]),
                              std::bit_cast<std::uint32_t>(expected[i]))
                        << name << ", top " << top << ", hue " << p.Hue << ", sample " << i;
            }
        }
    }
}

TEST(HSI, TheDisplayShowsTheResult) {
    TTestHost host;
    MakeImage(host.Image, K::RGB48, 2, 1, {65535, 0, 0, 0, 0, 65535});
    TDispatcher dispatcher;
    THSISession session(host, dispatcher, HSIMessageBase);
    dispatcher.SetHandler([&](int m, std::uintptr_t) { session.HandleMessage(m); });
    ASSERT_TRUE(session.Show());
    session.RequestPreview({120, 0, 0});
    dispatcher.WaitUntil([&] { return !session.PreviewEvent().IsSet(); });
    const std::uint8_t* bgr = host.Image.ScreenBitmap.Row(0);
    EXPECT_EQ(std::vector<int>(bgr, bgr + 6), (std::vector<int>{0, 255, 0, 0, 0, 255}));
    session.Close(false);
    dispatcher.SetHandler(nullptr);
    EXPECT_EQ(host.Image.GetPixel48(0, 0).Red, 65535);
}

} // namespace
