// Gamma through the whole protocol on real images: the worker's results, the grey stretch, the
// preview bytes and Undo.
#include "adjust/Gamma.h"
#include "core/ThreadHelper.h"
#include "support/AdjustHost.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

// Runs gamma on small images whose results can be worked out by hand and compares them exactly.
// RunCommand takes a session from start to written-back image, RunGamma works on bare planes, and
// the preview tests drive a session themselves: handler, Show, RequestPreview, wait for a finished
// pass, read the screen, Close. A colour level v becomes top x (v / top)^(1 / gamma). Grey is also
// stretched, so that its minimum lands on 0 and its maximum stays where it was.
TEST(Gamma, ColourLevelsFollowThePowerCurve) {
    const struct {
        float gamma;
        std::uint8_t in, out;
    } cases[] = {
        {2.0f, 64, 128}, {2.0f, 255, 255}, {2.0f, 0, 0}, {0.5f, 128, 64}, {1.0f, 77, 77},
    };
    // A level of 64 at gamma 2 gives 255 x (64 / 255)^0.5 = 127.75, so 128; 128 at gamma 0.5 gives
    // 255 x (128 / 255)^2 = 64.25, so 64. The ends 0 and 255 stay fixed, and gamma 1 changes
    // nothing.
    for (const auto& c : cases) {
        // A new host and dispatcher for each case keep undo data and messages of one run out of
        // the next.
        TTestHost host;
        TDispatcher dispatcher;
        ASSERT_EQ(host.Image.AllocateRGB(3, 2, 72, 72, 24), 0);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) host.Image.SetPixel24(x, y, c.in * 0x010101u);
        host.Image.UpdateBitmap();
        ASSERT_TRUE((RunCommand<TGammaSession>(host, dispatcher, GammaMessageBase,
                                               TGammaParams{c.gamma})));
        const TBGR p = host.Image.GetPixel24(2, 1);
        EXPECT_EQ(p, (TBGR{c.out, c.out, c.out})) << "gamma " << c.gamma << " in " << int(c.in);
    }
}

// One row of three grey samples, 100, 550 and 1000, with its range and screen bitmap.
void MakeGreyRow(TFImage& image, int bpp) {
    // ASSERT_EQ leaves just this function, which therefore has to return void; the calling test
    // goes on.
    ASSERT_EQ(image.AllocateGrey(3, 1, 72, 72, bpp), 0);
    const float samples[] = {100, 550, 1000};
    for (int x = 0; x < 3; ++x) {
        if (bpp == 16)
            image.SetGrey16(x, 0, static_cast<std::int64_t>(samples[x]));
        else
            image.SetGrey32(x, 0, samples[x]);
    }
    // The samples were set one by one, so the range is computed from them first and the screen
    // bitmap is made after it.
    image.ComputeDisplayRange();
    image.UpdateBitmap();
}

// The public entry point, without a thread or a session, on the same grey row.
TEST(Gamma, RunGammaOverPlanesGivesTheStretchedResultAndCountsItsRows) {
    TRecordingSink sink;
    TFImage image(sink);
    MakeGreyRow(image, 32);
    TDataContainer plane(3, 1);
    ImageToPlanes(image, &plane, nullptr);
    std::vector<int> percents;
    // Gamma 1 leaves the curve straight, so the stretch shows alone: (550 - 100) x 1000 / (1000 -
    // 100) = 500. The second plane pointer is null because the image is grey.
    ASSERT_TRUE(RunGamma({1}, FactsOf(image), {&plane, nullptr},
                         TProgress([&](int p) { percents.push_back(p); }, nullptr)));
    EXPECT_EQ(plane.GetValue(0, 0), 0);
    EXPECT_EQ(plane.GetValue(1, 0), 500);
    EXPECT_EQ(plane.GetValue(2, 0), 1000);
    // The plane has a single row, yet the progress callback is called 101 times and ends at 100.
    ASSERT_EQ(percents.size(), 101u);
    EXPECT_EQ(percents.back(), 100);
}

TEST(Gamma, GreySixteenIsStretchedFromItsMinimum) {
    TTestHost host;
    TDispatcher dispatcher;
    MakeGreyRow(host.Image, 16);
    ASSERT_TRUE((RunCommand<TGammaSession>(host, dispatcher, GammaMessageBase, TGammaParams{1})));
    EXPECT_EQ(host.Image.GetGrey16(0, 0), 0);
    EXPECT_EQ(host.Image.GetGrey16(1, 0), 500);
    EXPECT_EQ(host.Image.GetGrey16(2, 0), 1000);
    // The display range has to follow the new samples: the old minimum of 100 is now 0.
    EXPECT_EQ(host.Image.DisplayMin, 0);
    EXPECT_EQ(host.Image.DisplayMax, 1000);
}

TEST(Gamma, GreyPreviewShowsTheResultFromBToTheMaximum) {
    // m = 100, M = 1000, gamma 2: b = 1000 (0.1)^0.5 = 316.23; a sample of 550 becomes
    // 1000 (0.55)^0.5 = 741.62, shown as round((741.62 - 316.23) * 255 / 683.77) = 159.
    TTestHost host;
    TDispatcher dispatcher;
    MakeGreyRow(host.Image, 32);
    TGammaSession session(host, dispatcher, GammaMessageBase);
    // The dispatcher hands its messages to the session through this handler, so it is set before
    // Show and before a preview is asked for.
    dispatcher.SetHandler([&](int m, std::uintptr_t) { session.HandleMessage(m); });
    ASSERT_TRUE(session.Show());
    session.RequestPreview({2});
    // The preview is drawn by another thread; the bitmap is read after one whole pass has been
    // counted.
    dispatcher.WaitUntil([&] { return session.PreviewThread()->PassesCompleted() >= 1; });
    const std::uint8_t* row = host.Image.ScreenBitmap.Row(0);
    EXPECT_EQ(row[0], 0);
    EXPECT_EQ(row[3], 159);
    EXPECT_EQ(row[6], 255);
    // Closing with false drops the preview, so the sample is still 550 and not the 741.62 of the
    // curve.
    session.Close(false);
    EXPECT_EQ(host.Image.GetGrey32(1, 0), 550.0f);
}

TEST(Gamma, UndoGivesBackTheExactWordsOfAnRGB48Image) {
    TTestHost host;
    TDispatcher dispatcher;
    ASSERT_EQ(host.Image.AllocateRGB(4, 3, 72, 72, 48), 0);
    // The three channels follow different formulas, so swapped channels, rows or columns would
    // show up in the comparison after Undo.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            host.Image.SetPixel48(x, y, {static_cast<std::uint16_t>(1000 * x + 7 * y + 1),
                                         static_cast<std::uint16_t>(40000 + x),
                                         static_cast<std::uint16_t>(65535 - y)});
    ASSERT_TRUE(
        (RunCommand<TGammaSession>(host, dispatcher, GammaMessageBase, TGammaParams{2.5f})));
    // The red word at (1, 1) was 1000 + 7 + 1 = 1008; unless gamma changed it, the Undo below
    // would prove nothing.
    EXPECT_NE(host.Image.GetPixel48(1, 1).Red, 1008);
    ASSERT_TRUE(host.Undo.Enabled);
    ASSERT_EQ(RestoreUndo(host.Image, host.Undo), 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(host.Image.GetPixel48(x, y),
                      (TRGB16{static_cast<std::uint16_t>(1000 * x + 7 * y + 1),
                              static_cast<std::uint16_t>(40000 + x),
                              static_cast<std::uint16_t>(65535 - y)}));
    // A second Undo has nothing to give back.
    EXPECT_FALSE(host.Undo.Enabled);
    EXPECT_EQ(RestoreUndo(host.Image, host.Undo), -1);
}

} // namespace

namespace {

// Big enough for the preview to draw its rows on both cores: every row must come out right.
TEST(Gamma, APreviewOnBothCoresDrawsEveryRow) {
    TTestHost host;
    TDispatcher dispatcher;
    const int w = 1024, h = 1030;
    ASSERT_EQ(host.Image.AllocateRGB(w, h, 72, 72, 24), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) host.Image.SetPixel24(x, y, ((x + y) % 256) * 0x010101u);
    host.Image.UpdateBitmap();
    TGammaSession session(host, dispatcher, GammaMessageBase);
    dispatcher.SetHandler([&](int m, std::uintptr_t) { session.HandleMessage(m); });
    ASSERT_TRUE(session.Show());
    session.RequestPreview({2});
    dispatcher.WaitUntil([&] { return session.PreviewThread()->PassesCompleted() >= 1; });
    int wrong = 0;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = host.Image.ScreenBitmap.Row(y);
        for (int x = 0; x < w; ++x) {
            const double in = (x + y) % 256;
            // The same curve in double precision: 64 gives 127.75 and so 128. Wrong pixels are
            // counted and checked once, as a failure message for each would flood the output.
            const auto expected = static_cast<int>(std::nearbyint(255 * std::sqrt(in / 255)));
            wrong += row[3 * x] != expected || row[3 * x + 2] != expected;
        }
    }
    EXPECT_EQ(wrong, 0);
    session.Close(false);
    // The handler refers to session, which is destroyed before dispatcher, so it is taken out
    // first.
    dispatcher.SetHandler(nullptr);
}

} // namespace
