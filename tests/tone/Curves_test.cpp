// Curves over real images: through the public entry point and through the whole protocol, per
// kind; the grey stretch the identity curve still makes; the preview bytes.
#include "support/AdjustHost.h"
#include "support/ToneImages.h"
#include "tone/Curves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace qv;
using namespace qv::test;

namespace {

using K = TImageKind;

// A curve with one middle node.
TCurvesParams Through(int input, int output) {
    const TCurve c{{0, 0}, {input, output}, {255, 255}};
    return {{c, c, c}};
}

// Float samples go through the table at round(v x 65535 / top): within a level of the curve.
double Tolerance(K kind) {
    return kind == K::Grey32 ? 1e-4 : 0;
}

TEST(Curves, ResultsPerKindThroughTheEntryPointAndTheWorker) {
    const struct {
        const char* what;
        K kind;
        TCurvesParams params;
        std::vector<float> in, out;
    } cases[] = {
        {"identity leaves 24-bit colour", K::RGB24, {}, {0, 1, 77, 254, 255}, {0, 1, 77, 254, 255}},
        {"identity leaves 48-bit colour",
         K::RGB48,
         {},
         {0, 1, 30000, 65534, 65535},
         {0, 1, 30000, 65534, 65535}},
        // (v - m) x M / (M - m): m = 1000, M = 5000.
        {"identity stretches 16-bit grey from its minimum",
         K::Grey16,
         {},
         {1000, 1001, 3000, 4999, 5000},
         {0, 1, 2500, 4999, 5000}},
        {"identity stretches float grey the same way",
         K::Grey32,
         {},
         {0.6f, 0.7f, 0.8f, 1.0f},
         {0, 0.25f, 0.5f, 1}},
        // 128 -> 192 on 0..255: the spline through (0,0), (128,192), (255,255).
        {"a raised middle node brightens the mid-tones, not the ends",
         K::RGB24,
         Through(128, 192),
         {0, 64, 128, 255},
         {0, 108, 192, 255}},
        {"the same curve on 48-bit colour, scaled by 257",
         K::RGB48,
         Through(128, 192),
         {0, 128 * 257, 65535},
         {0, 192 * 257, 65535}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTestHost host;
        MakeRow(host.Image, c.kind, c.in);
        // The entry point on planes filled from the image (rounded as the image will hold them).
        TImagePlanes planes(host.Image);
        ASSERT_TRUE(RunCurves(c.params, FactsOf(host.Image), planes.Planes(), TProgress()));
        for (std::size_t x = 0; x < c.out.size(); ++x)
            EXPECT_NEAR(c.kind == K::Grey32 ? planes.Red(static_cast<int>(x))
                                            : std::nearbyint(planes.Red(static_cast<int>(x))),
                        c.out[x], Tolerance(c.kind))
                << "pixel " << x;
        // The dialog's worker, through the session, into the image.
        TDispatcher dispatcher;
        ASSERT_TRUE((RunCommand<TCurvesSession>(host, dispatcher, CurvesMessageBase, c.params)));
        for (std::size_t x = 0; x < c.out.size(); ++x)
            EXPECT_NEAR(Red(host.Image, static_cast<int>(x)), c.out[x], Tolerance(c.kind))
                << "pixel " << x;
    }
}

// A grey image of one value has nothing to stretch onto: every result is 0 and the preview black,
// never white or infinite, for the identity and for a raised curve.
TEST(Curves, AGreyImageOfOneValueBecomesBlack) {
    const struct {
        K Kind;
        float Level;
    } cases[] = {{K::Grey16, 1000}, {K::Grey16, 65535}, {K::Grey32, 1000},
                 {K::Grey32, 0.37f}, {K::Grey32, 12345.6f}};
    for (const auto& c : cases)
        for (const TCurvesParams& params : {TCurvesParams{}, Through(100, 200)}) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(c.Kind) << ", " << c.Level);
            TImageFacts f;
            f.Kind = c.Kind;
            f.Width = 5;
            f.Height = 4;
            f.DataMin = f.DataMax = f.DisplayMin = f.DisplayMax = c.Level;
            TDataContainer flat(5, 4);
            std::fill_n(flat.Data(), 20, c.Level);
            const auto process = MakeCurvesProcess(params, f);
            std::vector<float> row(5);
            std::uint8_t bgr[15];
            process->GreyRow(flat, 1, row.data());
            process->GreyDisplay(row.data(), bgr, 5);
            EXPECT_EQ(std::count(bgr, bgr + 15, 0), 15);
            ASSERT_TRUE(RunCurves(params, f, {&flat, nullptr}, TProgress()));
            EXPECT_EQ(std::vector<float>(flat.Data(), flat.Data() + 20),
                      std::vector<float>(20, 0.0f));
        }
}

TEST(Curves, ChannelCurvesMapEachChannelByItsOwnTable) {
    // Red raised, green lowered, blue the identity.
    const TCurve red{{0, 0}, {128, 192}, {255, 255}};
    const TCurve green{{0, 0}, {128, 64}, {255, 255}};
    const TCurvesParams params{{red, green, IdentityCurve()}};
    TTestHost host;
    ASSERT_EQ(host.Image.AllocateRGB(9, 3, 72, 72, 24), 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 9; ++x)
            host.Image.SetPixel24(x, y, 0x808080u);
    host.Image.UpdateBitmap();
    TDispatcher dispatcher;
    ASSERT_TRUE((RunCommand<TCurvesSession>(host, dispatcher, CurvesMessageBase, params)));
    for (int x = 0; x < 9; ++x)
        EXPECT_EQ(host.Image.GetPixel24(x, 2), (TBGR{128, 64, 192})) << x;
}

TEST(Curves, ThePreviewShowsTheCurveAndTheGreyStretch) {
    const struct {
        K kind;
        TCurvesParams params;
        std::vector<float> in;
        std::vector<std::uint8_t> shown;
    } cases[] = {
        {K::RGB24, Through(128, 192), {0, 64, 128, 255}, {0, 108, 192, 255}},
        {K::RGB48, Through(128, 192), {0, 128 * 257, 65535}, {0, 192, 255}},
        // bottom 1000 .. top 5000 over black to white.
        {K::Grey16, {}, {1000, 3000, 5000}, {0, 128, 255}},
    };
    for (const auto& c : cases) {
        TTestHost host;
        MakeRow(host.Image, c.kind, c.in);
        TDispatcher dispatcher;
        TCurvesSession session(host, dispatcher, CurvesMessageBase);
        dispatcher.SetHandler([&](int m, std::uintptr_t) { session.HandleMessage(m); });
        ASSERT_TRUE(session.Show());
        session.RequestPreview(c.params);
        // The dialog resets the preview event once the pass has ended.
        dispatcher.WaitUntil([&] { return !session.PreviewEvent().IsSet(); });
        for (std::size_t x = 0; x < c.shown.size(); ++x)
            EXPECT_EQ(host.Image.ScreenBitmap.Row(0)[3 * x + 2], c.shown[x])
                << static_cast<int>(c.kind) << ", pixel " << x;
        session.Close(false);
        dispatcher.SetHandler(nullptr);
        EXPECT_EQ(Red(host.Image, 0), c.in[0]) << "the preview never touches the image";
    }
}

} // namespace
