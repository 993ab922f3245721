// Colour balance over real colour images: the offsets per kind through the entry point and the
// worker, and the preview that keeps its factor in double precision.
#include "support/AdjustHost.h"
#include "support/ToneImages.h"
#include "tone/ColBalance.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

using K = TImageKind;

TEST(ColBalance, OffsetsPerChannelAndKind) {
    const struct {
        const char* what;
        K kind;
        TColBalanceParams params;
        std::vector<float> in, out;
    } cases[] = {
        {"no shift", K::RGB24, {}, {0, 128, 255, 7, 8, 9}, {0, 128, 255, 7, 8, 9}},
        {"red +100 fills red", K::RGB24, {100, 0, 0}, {0, 5, 6, 200, 5, 6}, {255, 5, 6, 255, 5, 6}},
        // 200 - 40 x 2.55 = 98.
        {"red -40", K::RGB24, {-40, 0, 0}, {200, 0, 0, 50, 0, 0}, {98, 0, 0, 0, 0, 0}},
        // Offsets on a half: the sums in the planes are 125.5, 74.5 and 151 (single precision).
        {"each channel its own shift", K::RGB24, {10, -10, 20}, {100, 100, 100}, {126, 74, 151}},
        {"48-bit blue +10, clipped at the top",
         K::RGB48,
         {0, 0, 10},
         {0, 0, 1000, 0, 0, 60000},
         {0, 0, 7554, 0, 0, 65535}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTestHost host;
        MakeImage(host.Image, c.kind, static_cast<int>(c.in.size() / 3), 1, c.in);
        TImagePlanes planes(host.Image);
        ASSERT_TRUE(RunColBalance(c.params, FactsOf(host.Image), planes.Planes(), TProgress()));
        std::vector<float> rounded = planes.Samples();
        for (float& v : rounded)
            v = std::nearbyint(v);
        EXPECT_EQ(rounded, c.out);
        TDispatcher dispatcher;
        ASSERT_TRUE(
            (RunCommand<TColBalanceSession>(host, dispatcher, ColBalanceMessageBase, c.params)));
        EXPECT_EQ(TImagePlanes(host.Image).Samples(), c.out);
    }
}

TEST(ColBalance, ThePreviewHoldsTheFactorInDouble) {
    // Red -70 on 24-bit: 2.55 x 70 is 178.5 in double, so 181 is shown as 2.5, rounded to 2; the
    // result's 2.5499999523 x 70 leaves 2.5000033, which becomes 3.
    TTestHost host;
    MakeImage(host.Image, K::RGB24, 1, 1, {181, 0, 0});
    TDispatcher dispatcher;
    TColBalanceSession session(host, dispatcher, ColBalanceMessageBase);
    dispatcher.SetHandler([&](int m, std::uintptr_t) {
        if (session.HandleMessage(m)) session.Close(true);
    });
    ASSERT_TRUE(session.Show());
    session.RequestPreview({-70, 0, 0});
    dispatcher.WaitUntil([&] { return !session.PreviewEvent().IsSet(); });
    EXPECT_EQ(host.Image.ScreenBitmap.Row(0)[2], 2);
    ASSERT_TRUE(session.Ok({-70, 0, 0}));
    dispatcher.WaitUntil([&] { return session.WorkerThread() == nullptr; });
    dispatcher.SetHandler(nullptr);
    EXPECT_EQ(host.Image.GetPixel24(0, 0).Red, 3);
}

} // namespace
