// Brightness and contrast: the tables and the float mapping against hand-worked levels, and the
// render and apply threads on real images through the session a dialog drives.
#include "adjust/BriConSession.h"
#include "support/AdjustHost.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

TImageFacts Facts(TImageKind kind, float dataMin = 0, float dataMax = 0) {
    TImageFacts f;
    f.Width = 1;
    f.Height = 1;
    f.Kind = kind;
    f.DataMin = f.DisplayMin = dataMin;
    f.DataMax = f.DisplayMax = dataMax;
    return f;
}

TEST(BriConTables, ContrastFactorEnds) {
    EXPECT_EQ(ContrastFactor(0), 1);
    EXPECT_EQ(ContrastFactor(-100), 0);
    EXPECT_EQ(ContrastFactor(100), 11);
    EXPECT_EQ(ContrastFactor(-25), 0.5L);
    EXPECT_EQ(ContrastFactorSingle(-100), 0.0f);
    EXPECT_EQ(ContrastFactorSingle(100), 11.0f);
}

TEST(BriConTables, NeutralPositionsLeaveColourLevelsAlone) {
    for (const TImageKind kind : {TImageKind::RGB24, TImageKind::RGB48}) {
        for (const double mean : {0.0, 100.3, 127.5, 40000.75}) {
            const auto t = BuildBriConTables({0, 0}, Facts(kind), mean);
            ASSERT_NE(t, nullptr);
            const int entries = kind == TImageKind::RGB24 ? 256 : 65536;
            int wrong = 0;
            for (int i = 0; i < entries; ++i)
                wrong += t->Red[i] != i || t->Green[i] != i || t->Blue[i] != i;
            EXPECT_EQ(wrong, 0) << "mean " << mean;
        }
    }
}

TEST(BriConTables, ColourEntries) {
    const struct {
        TImageKind kind;
        TBriConParams params;
        double mean;
        int in, out;
    } cases[] = {
        // Brightness 20 lifts every 8-bit level by round(2.55 x 20) = 51 and clips at 255.
        {TImageKind::RGB24, {20, 0}, 90.2, 0, 51},
        {TImageKind::RGB24, {20, 0}, 90.2, 100, 151},
        {TImageKind::RGB24, {20, 0}, 90.2, 204, 255},
        {TImageKind::RGB24, {20, 0}, 90.2, 255, 255},
        {TImageKind::RGB24, {-20, 0}, 90.2, 30, 0},
        // 2.55 x 50 = 127.5 and 655.35 x 50 = 32767.5 exactly: halves round to even (binary
        // multiples of 2.55 or 655.35 would land just below or above them).
        {TImageKind::RGB24, {50, 0}, 90.2, 0, 128},
        {TImageKind::RGB48, {50, 0}, 90.2, 0, 32768},
        // Contrast -100 flattens to round(mean) plus the brightness offset.
        {TImageKind::RGB24, {10, -100}, 100.6, 0, 101 + 26},
        {TImageKind::RGB24, {10, -100}, 100.6, 255, 101 + 26},
        {TImageKind::RGB48, {-10, -100}, 30000.4, 7, 30000 - 6554},
        {TImageKind::RGB48, {-10, -100}, 30000.4, 65535, 30000 - 6554},
        // Contrast 100 (g = 11) pushes levels away from the mean and clips most of them.
        {TImageKind::RGB24, {0, 100}, 128, 130, 150},
        {TImageKind::RGB24, {0, 100}, 128, 127, 117},
        {TImageKind::RGB24, {0, 100}, 128, 140, 255},
        {TImageKind::RGB24, {0, 100}, 128, 100, 0},
        {TImageKind::RGB48, {0, 100}, 30000, 30001, 30011},
        {TImageKind::RGB48, {0, 100}, 30000, 40000, 65535},
        // Contrast -25 (g = 0.5) halves distances from the mean; halves round to even.
        {TImageKind::RGB24, {0, -25}, 100, 103, 102},
        {TImageKind::RGB24, {0, -25}, 100, 105, 102},
    };
    for (const auto& c : cases) {
        const auto t = BuildBriConTables(c.params, Facts(c.kind), c.mean);
        EXPECT_EQ(t->Red[c.in], c.out)
            << "b " << c.params.Brightness << " c " << c.params.Contrast << " in " << c.in;
        EXPECT_EQ(t->Blue[c.in], c.out);
    }
}

TEST(BriConTables, GreySixteenIsStretchedOverTheWholeRange) {
    // m = 100, M = 1000: the data range maps onto 0 … 65535 even at the neutral positions.
    const TImageFacts f = Facts(TImageKind::Grey16, 100, 1000);
    const auto t = BuildBriConTables({0, 0}, f, 550);
    EXPECT_EQ(t->Red[100], 0);
    EXPECT_EQ(t->Red[1000], 65535);
    EXPECT_EQ(t->Red[400], 21845);
    EXPECT_EQ(t->Red[50], 0);
    // Brightness 10 adds round(M x 10 / 100) = 100 levels before the stretch.
    EXPECT_EQ(BuildBriConTables({10, 0}, f, 550)->Red[100], 7282);
    // Samples above a stale DataMax find a clamped level, not an empty entry.
    EXPECT_EQ(t->Red[1200], 65535);
    EXPECT_EQ(BuildBriConTables({-50, 0}, f, 550)->Red[1200], 65535 * 600 / 900);
}

TEST(BriConTables, FlatGreyImagesGetFiniteLevels) {
    // M = m leaves no range to stretch: the data level becomes 0, anything brighter the top.
    const auto flat = BuildBriConTables({0, 0}, Facts(TImageKind::Grey16, 500, 500), 500);
    EXPECT_EQ(flat->Red[500], 0);
    EXPECT_EQ(flat->Red[501], 65535);
    EXPECT_EQ(flat->Red[499], 0);
    const auto brighter = BuildBriConTables({20, 0}, Facts(TImageKind::Grey16, 500, 500), 500);
    EXPECT_EQ(brighter->Red[500], 65535);

    TImageFacts f = Facts(TImageKind::Grey32, 500, 500);
    const TBriConFloat flatFloat = BuildBriConSetup({0, 0}, f, 500)->Float;
    EXPECT_EQ(flatFloat.Apply(500), 0);
    EXPECT_EQ(flatFloat.Display(500), 0);
    EXPECT_EQ(BuildBriConSetup({20, 0}, f, 500)->Float.Apply(500), 500);
}

TEST(BriConTables, FloatGreyLevelsPerSample) {
    // M = 1000, m = 0, mean 400: level = M b/100 + mean + (v - mean) g.
    const struct {
        TBriConParams params;
        float in, stored;
        int shown;
    } cases[] = {
        {{0, 0}, 250, 250, 64},        // 255 / 1000 x 250 = 63.75
        {{10, 0}, 500, 600, 153},      // 100 + 400 + 100
        {{20, -100}, 900, 600, 153},   // flat at mean + offset
        {{0, 100}, 450, 950, 242},     // 400 + 50 x 11
        {{10, 0}, 1500, 1000, 255},    // clipped at M
        {{-50, 0}, 100, 0, 0},         // clipped at 0
        {{0, 0}, std::nanf(""), 0, 0}, // NaN to the low bound
    };
    const TImageFacts f = Facts(TImageKind::Grey32, 0, 1000);
    for (const auto& c : cases) {
        const auto setup = BuildBriConSetup(c.params, f, 400);
        EXPECT_EQ(setup->Tables, nullptr);
        EXPECT_FLOAT_EQ(setup->Float.Apply(c.in), c.stored) << c.in;
        EXPECT_EQ(setup->Float.Display(c.in), c.shown) << c.in;
    }
}

} // namespace

namespace {

// A w x h RGB24 image whose pixel (x, y) holds level (x + 3y) % 256 on all channels, with its
// screen bitmap drawn.
void MakeRamp24(TFImage& image, int w, int h) {
    ASSERT_EQ(image.AllocateRGB(w, h, 72, 72, 24), 0);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = image.Row(y);
        for (int x = 0; x < 3 * w; ++x)
            row[x] = static_cast<std::uint8_t>((x / 3 + 3 * y) % 256);
    }
    image.UpdateBitmap();
}

// Screen bytes that differ from the pixels drawn through the tables of params.
int WrongScreenBytes(const TFImage& image, const TBriConSetup& setup) {
    int wrong = 0;
    for (int y = 0; y < image.Height; ++y) {
        const std::uint8_t* pixels = image.Row(y);
        const std::uint8_t* screen = image.ScreenBitmap.Row(y);
        for (int x = 0; x < 3 * image.Width; ++x)
            wrong += screen[x] != setup.Tables->Red[pixels[x]];
    }
    return wrong;
}

class AdjustBriCon : public ::testing::Test {
protected:
    TTestHost Host;
    TDispatcher Dispatcher;
    std::unique_ptr<TBriConSession> Session;
    void TearDown() override { Dispatcher.SetHandler(nullptr); }
    void Start() {
        Session = std::make_unique<TBriConSession>(Host, Dispatcher);
        Dispatcher.SetHandler([this](int m, std::uintptr_t) {
            if (Session->HandleMessage(m)) Session->Close();
        });
        Session->Show();
    }
    void Apply(const TBriConParams& params) {
        Session->StartApply(params);
        Dispatcher.WaitUntil([&] { return !Session->Busy(); });
    }
    void RenderAndWait(const TBriConParams& params) {
        const int before = Session->Renderings();
        Session->RequestRender(params);
        Dispatcher.WaitUntil([&] { return Session->Renderings() > before; });
    }
};

TEST_F(AdjustBriCon, RenderingDrawsTheTablesAndCancelRedrawsThePixels) {
    MakeRamp24(Host.Image, 64, 40);
    Start();
    EXPECT_NEAR(Session->Mean(), 127.5, 64);
    RenderAndWait({20, 30});
    const auto setup = BuildBriConSetup({20, 30}, FactsOf(Host.Image), Session->Mean());
    EXPECT_EQ(WrongScreenBytes(Host.Image, *setup), 0);
    EXPECT_GE(Host.Repaints.load(), 1);
    EXPECT_EQ(Host.Image.GetPixel24(10, 0).Red, 10); // pixels untouched
    Session->Close();
    const auto neutral = BuildBriConSetup({0, 0}, FactsOf(Host.Image), 0);
    EXPECT_EQ(WrongScreenBytes(Host.Image, *neutral), 0);
    EXPECT_EQ(Session->RenderThread(), nullptr);
    EXPECT_FALSE(Host.Undo.Enabled);
}

// Requests made while a rendering runs restart it at the first row; the after-render calls run
// once per completed rendering, and the screen ends with the last request's levels.
TEST_F(AdjustBriCon, ARequestDuringARenderingRestartsIt) {
    MakeRamp24(Host.Image, 2000, 1500);
    Start();
    TUpdateThread& render = *Session->RenderThread();
    int last = 0;
    for (int attempt = 1; attempt <= 8 && render.Restarts() == 0; ++attempt) {
        // Wait for a rendering to be under way, then ask for another one at once.
        Session->RequestRender({attempt, 0});
        while (render.RowsDrawn() < 10 && !render.Idle())
            std::this_thread::yield();
        last = -attempt;
        Session->RequestRender({last, 0});
        Dispatcher.WaitUntil([&] { return render.Idle(); });
    }
    EXPECT_GE(render.Restarts(), 1);
    EXPECT_EQ(Session->Renderings(), render.Completed());
    const auto setup = BuildBriConSetup({last, 0}, FactsOf(Host.Image), Session->Mean());
    EXPECT_EQ(WrongScreenBytes(Host.Image, *setup), 0);
    Session->Close();
}

// The render thread may be waiting for its after-render call when the dialog closes: closing
// serves it instead of waiting forever.
TEST_F(AdjustBriCon, ClosingDuringAnAfterRenderCallDoesNotDeadlock) {
    MakeRamp24(Host.Image, 300, 200);
    Start();
    Session->RequestRender({40, 0});
    // Nothing is served until Close: the thread is then blocked in its call.
    while (Session->RenderThread()->Completed() == 0)
        std::this_thread::yield();
    Session->Close();
    EXPECT_EQ(Session->Renderings(), 1);
    EXPECT_EQ(Host.Image.ScreenBitmap.Row(0)[30], 10);
}

TEST_F(AdjustBriCon, ApplyRewritesThePixelsShowsProgressAndUndoRestores) {
    MakeRamp24(Host.Image, 50, 30);
    Start();
    RenderAndWait({20, 0});
    Apply({20, 0});
    // Percentages after rows 0 … 29 are round(r / 30 x 100): the last row shows 97, not 100.
    const std::vector<std::string> expected{"0%",  "10%", "20%", "30%", "40%", "50%",
                                            "60%", "70%", "80%", "90%", ""};
    EXPECT_EQ(Host.ProgressTexts, expected);
    EXPECT_EQ(Host.Image.GetPixel24(10, 0), (TBGR{61, 61, 61}));
    EXPECT_EQ(Host.Image.GetPixel24(49, 29).Red, 136 + 51);
    EXPECT_EQ(Session->RenderThread(), nullptr);
    EXPECT_EQ(Host.DisplayModeResets, 0); // colour: no display range
    // The screen shows the new pixels as they are.
    const auto neutral = BuildBriConSetup({0, 0}, FactsOf(Host.Image), 0);
    EXPECT_EQ(WrongScreenBytes(Host.Image, *neutral), 0);
    ASSERT_TRUE(Host.Undo.Enabled);
    ASSERT_EQ(RestoreUndo(Host.Image, Host.Undo), 0);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 50; ++x)
            ASSERT_EQ(Host.Image.GetPixel24(x, y).Green, (x + 3 * y) % 256) << x << "," << y;
}

TEST_F(AdjustBriCon, ApplyOnAGreyImageStretchesAndResetsTheDisplayRange) {
    ASSERT_EQ(Host.Image.AllocateGrey(4, 2, 72, 72, 16), 0);
    const std::uint16_t samples[] = {100, 400, 1000, 700, 100, 100, 1000, 1000};
    for (int i = 0; i < 8; ++i)
        Host.Image.SetGrey16(i % 4, i / 4, samples[i]);
    Host.Image.ComputeDisplayRange();
    Host.Image.UpdateBitmap();
    Start();
    Apply({0, 0});
    EXPECT_EQ(Host.Image.GetGrey16(0, 0), 0);
    EXPECT_EQ(Host.Image.GetGrey16(1, 0), 21845);
    EXPECT_EQ(Host.Image.GetGrey16(2, 0), 65535);
    EXPECT_EQ(Host.Image.DataMin, 0);
    EXPECT_EQ(Host.Image.DataMax, 65535);
    EXPECT_EQ(Host.DisplayModeResets, 1);
}

TEST_F(AdjustBriCon, ApplyOnAFloatImageOnBothCores) {
    const int w = 300, h = 200; // enough pixels for the rows to be split between threads
    ASSERT_EQ(Host.Image.AllocateGrey(w, h, 72, 72, 32), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            Host.Image.SetGrey32(x, y, static_cast<float>(x + y));
    Host.Image.ComputeDisplayRange();
    Host.Image.UpdateBitmap();
    Start();
    const auto setup = BuildBriConSetup({10, -30}, FactsOf(Host.Image), Session->Mean());
    Apply({10, -30});
    int wrong = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            wrong += Host.Image.GetGrey32(x, y) != setup->Float.Apply(static_cast<float>(x + y));
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(Host.Image.DataMax, setup->Float.Apply(static_cast<float>(w + h - 2)));
}

} // namespace
