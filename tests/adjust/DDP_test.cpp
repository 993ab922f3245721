// Digital Development: the developed values of the Part's examples, the blur against a plain
// window mean worked out here, the grey stretch and its degenerate ranges, the blur computed
// once per edge size, and the dialog's session (preview, worker texts, Cancel, Undo).
#include "adjust/DDP.h"
#include "core/ThreadHelper.h"
#include "support/AdjustHost.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <random>

using namespace qv;
using namespace qv::test;

namespace {

TImageFacts Facts(TImageKind kind, int width, int height, float dataMin = 0, float dataMax = 0) {
    TImageFacts f;
    f.Kind = kind;
    f.Width = width;
    f.Height = height;
    f.DataMin = dataMin;
    f.DataMax = dataMax;
    return f;
}

// The mean of the s x s window around (x, y) of channel c, edges repeated, summed in single
// precision rows first, as the definition says.
float WindowMean(const float* samples, int w, int h, int channels, int s, int x, int y, int c) {
    float sum = 0;
    for (int dy = -s / 2; dy <= s / 2; ++dy)
        for (int dx = -s / 2; dx <= s / 2; ++dx) {
            const int xx = std::clamp(x + dx, 0, w - 1), yy = std::clamp(y + dy, 0, h - 1);
            sum += samples[(static_cast<std::size_t>(yy) * w + xx) * channels + c];
        }
    return sum / static_cast<float>(s * s);
}

TEST(DDP, TwentyFourBitColourWithoutEdgesDevelopsTheExamples) {
    const TImageFacts f = Facts(TImageKind::RGB24, 3, 1);
    const TDDPParams p = DDPDefaults(f);
    EXPECT_EQ(p, (TDDPParams{128, 0, 255, 0}));
    TDataContainerRGB planes(3, 1);
    planes.SetRGB(0, 0, {255, 0, 128});
    planes.SetRGB(1, 0, {0, 128, 255});
    planes.SetRGB(2, 0, {128, 255, 0});
    ASSERT_TRUE(RunDDP(p, f, {nullptr, &planes}, TProgress()));
    // 255 x 255 / 383 = 169.8 → 170; 0 stays 0; 255 x 128 / 256 = 127.5 → 128 (ties to even).
    const TRGBTriple a = planes.GetRGB(0, 0);
    EXPECT_EQ(ToByte(a.Red), 170);
    EXPECT_EQ(ToByte(a.Green), 0);
    EXPECT_EQ(ToByte(a.Blue), 128);
    EXPECT_EQ(ToByte(planes.GetRGB(1, 0).Blue), 170);
}

// Every kind and edge size against the definition: the window mean above, then k x / (x̄ + a) + b,
// clamped (colour) or limited and stretched (grey).
TEST(DDP, EveryEdgeSizeDevelopsByTheWindowMean) {
    constexpr int W = 13, H = 9;
    std::mt19937 random(5);
    for (const TImageKind kind :
         {TImageKind::RGB24, TImageKind::RGB48, TImageKind::Grey16, TImageKind::Grey32})
        for (const int s : DDPEdgeSizes) {
            const bool grey = kind == TImageKind::Grey16 || kind == TImageKind::Grey32;
            const int channels = grey ? 1 : 3;
            const float top = kind == TImageKind::RGB24 ? 255.0f : 65535.0f;
            std::vector<float> in(static_cast<std::size_t>(W) * H * channels);
            for (float& v : in)
                v = kind == TImageKind::Grey32 ? static_cast<float>(random() % 100000) / 37.0f
                                               : static_cast<float>(random() % (int(top) + 1));
            const auto [lo, hi] = std::minmax_element(in.begin(), in.end());
            const TImageFacts f = Facts(kind, W, H, *lo, *hi);
            TDDPParams p = DDPDefaults(f);
            p.EdgeSize = s;
            p.MidLevel *= 0.7f;
            p.Offset = grey ? 3.0f : 0.0f;
            TDataContainer g(W, H);
            TDataContainerRGB c(W, H);
            float* data = grey ? g.Data() : c.Data();
            std::copy(in.begin(), in.end(), data);
            ASSERT_TRUE(
                RunDDP(p, f, grey ? TPlanes{&g, nullptr} : TPlanes{nullptr, &c}, TProgress()));
            const double k = p.Scale, a = p.MidLevel, b = p.Offset;
            const double D = k * f.DataMax / (f.DataMax + a) + b;
            const double L = k * f.DataMin / (f.DataMin + a) + b;
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x)
                    for (int ch = 0; ch < channels; ++ch) {
                        const std::size_t i = (static_cast<std::size_t>(y) * W + x) * channels + ch;
                        const float mean =
                            s == 0 ? in[i] : WindowMean(in.data(), W, H, channels, s, x, y, ch);
                        const double dev = k * in[i] / (static_cast<double>(mean) + a) + b;
                        float want;
                        if (grey) {
                            const float v = static_cast<float>(std::clamp(dev, L, D));
                            want = static_cast<float>((v - L) * D / (D - L));
                            if (!(want >= 0)) want = 0;
                        } else {
                            want = std::clamp(static_cast<float>(dev), 0.0f, top);
                        }
                        ASSERT_EQ(data[i], want) << "kind " << int(kind) << " size " << s << " at "
                                                 << x << ',' << y << ',' << ch;
                    }
        }
}

// The same value stands out more where its surroundings are dark.
TEST(DDP, StrongEdgesKeepABrightPointOnADarkSkyBrighter) {
    constexpr int W = 21, H = 9;
    const TImageFacts f = Facts(TImageKind::RGB24, W, H);
    TDataContainerRGB planes(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const float v = x < 10 ? 10.0f : 200.0f;
            planes.SetRGB(x, y, {v, v, v});
        }
    planes.SetRGB(4, 4, {200, 200, 200});
    TDDPParams p = DDPDefaults(f);
    p.EdgeSize = 7;
    ASSERT_TRUE(RunDDP(p, f, {nullptr, &planes}, TProgress()));
    EXPECT_GT(planes.GetRGB(4, 4).Red, planes.GetRGB(16, 4).Red + 50);
}

TEST(DDP, DegenerateValuesBecomeBlack) {
    // Black in black at mid-level 0: 0 / 0, for colour and grey. The grey image's darkest level,
    // 0, then develops to 0 / 0 too: taken as b, so the lone bright sample still shows.
    TDataContainerRGB colour(4, 4);
    TDDPParams p{0, 0, 255, 3};
    ASSERT_TRUE(RunDDP(p, Facts(TImageKind::RGB24, 4, 4), {nullptr, &colour}, TProgress()));
    EXPECT_EQ(colour.GetRGB(2, 2).Green, 0);
    TDataContainer grey(4, 4);
    grey.SetValue(3, 3, 500);
    p = {0, 0, 500, 3};
    ASSERT_TRUE(RunDDP(p, Facts(TImageKind::Grey16, 4, 4, 0, 500), {&grey, nullptr}, TProgress()));
    EXPECT_EQ(grey.GetValue(0, 0), 0);
    EXPECT_GT(grey.GetValue(3, 3), 0);
    // A flat grey image: D = L, NaN everywhere, 0 in the image.
    TDataContainer flat(3, 3);
    std::fill_n(flat.Data(), 9, 700.0f);
    const TImageFacts f = Facts(TImageKind::Grey32, 3, 3, 700, 700);
    ASSERT_TRUE(RunDDP(DDPDefaults(f), f, {&flat, nullptr}, TProgress()));
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(flat.Data()[i], 0) << i;
}

// An image of one value has nothing to stretch onto: every result is 0 and the preview black,
// whatever rounding leaves of D - L, never white or infinite; at the dialog's defaults, with and
// without a blur, and at another mid-level.
TEST(DDP, AnImageOfOneValueBecomesBlack) {
    const struct {
        TImageKind Kind;
        float Level;
    } cases[] = {{TImageKind::Grey16, 1000}, {TImageKind::Grey16, 65535},
                 {TImageKind::Grey32, 1000}, {TImageKind::Grey32, 0.37f},
                 {TImageKind::Grey32, 12345.6f}};
    for (const auto& c : cases)
        for (const int edges : {0, 3})
            for (const float midShare : {0.5f, 0.1f}) {
                SCOPED_TRACE(testing::Message() << static_cast<int>(c.Kind) << ", " << c.Level
                                                << ", edges " << edges << ", mid " << midShare);
                const TImageFacts f = Facts(c.Kind, 5, 4, c.Level, c.Level);
                TDDPParams p = DDPDefaults(f);
                p.MidLevel = c.Level * midShare;
                p.EdgeSize = edges;
                TDataContainer flat(5, 4);
                std::fill_n(flat.Data(), 20, c.Level);
                const auto process = MakeDDPProcess(p, f);
                ASSERT_TRUE(process->Prepare({&flat, nullptr}, TProgress()));
                std::uint8_t bgr[15];
                std::vector<float> row(5);
                process->GreyRow(flat, 1, row.data());
                process->GreyDisplay(row.data(), bgr, 5);
                EXPECT_EQ(std::count(bgr, bgr + 15, 0), 15);
                ASSERT_TRUE(RunDDP(p, f, {&flat, nullptr}, TProgress()));
                EXPECT_EQ(std::vector<float>(flat.Data(), flat.Data() + 20),
                          std::vector<float>(20, 0.0f));
            }
}

TEST(DDP, DefaultsFollowTheFormat) {
    EXPECT_EQ(DDPDefaults(Facts(TImageKind::RGB48, 1, 1)), (TDDPParams{32767, 0, 65535, 0}));
    // A float image whose data stays below 1: half its maximum, finer than a track bar step.
    EXPECT_EQ(DDPDefaults(Facts(TImageKind::Grey32, 1, 1, 0.1f, 0.6f)),
              (TDDPParams{0.3f, 0, 0.6f, 0}));
    EXPECT_EQ(DDPMidLevelTop(Facts(TImageKind::Grey16, 1, 1, 3, 4000)), 4000);
}

// A process for another mid-level takes the blur of the process before it; another edge size
// does not, and a cancelled blur leaves the planes as they were.
TEST(DDP, TheBlurIsComputedOncePerEdgeSize) {
    constexpr int W = 40, H = 30;
    const TImageFacts f = Facts(TImageKind::Grey16, W, H, 0, 999);
    TDataContainer plane(W, H);
    for (int i = 0; i < W * H; ++i)
        plane.Data()[i] = static_cast<float>((i * 37) % 1000);
    const TPlanes in{&plane, nullptr};
    int reports = 0;
    const TProgress counted([&](int) { ++reports; }, nullptr);
    auto first = MakeDDPProcess({400, 0, 999, 5}, f);
    ASSERT_TRUE(first->Prepare(in, counted));
    EXPECT_GT(reports, 0);
    auto second = MakeDDPProcess({200, 0, 999, 5}, f);
    EXPECT_TRUE(second->TakeSetUp(*first));
    auto fresh = MakeDDPProcess({200, 0, 999, 5}, f);
    ASSERT_TRUE(fresh->Prepare(in, TProgress()));
    std::vector<float> a(W), b(W);
    for (int y = 0; y < H; ++y) {
        second->GreyRow(plane, y, a.data());
        fresh->GreyRow(plane, y, b.data());
        ASSERT_EQ(a, b) << y;
    }
    EXPECT_FALSE(MakeDDPProcess({200, 0, 999, 7}, f)->TakeSetUp(*first));

    const std::vector<float> before(plane.Data(), plane.Data() + W * H);
    std::atomic<bool> cancel{true};
    EXPECT_FALSE(RunDDP({400, 0, 999, 3}, f, in, TProgress(nullptr, &cancel)));
    EXPECT_EQ(std::vector<float>(plane.Data(), plane.Data() + W * H), before);
}

// The public run makes its means strip by strip beside the development, writing results over
// source rows that other bands' windows may still read; the worker's way (the whole blur first,
// then the rows) must give the same words. Heights around the strip's 128 rows, a last strip
// shorter than a window's reach, odd widths, bands on two threads, and NaN, infinities and
// extremes.
TEST(DDP, TheRunWithTheBlurBesideGivesWhatTheBlurFirstGives) {
    struct TCase {
        TImageKind Kind;
        int Width, Height, EdgeSize;
    };
    const TCase cases[] = {
        {TImageKind::Grey16, 1, 1, 7},   {TImageKind::Grey16, 5, 2, 3},
        {TImageKind::Grey32, 7, 127, 5}, {TImageKind::Grey32, 3, 129, 7},
        {TImageKind::Grey16, 9, 130, 7}, {TImageKind::RGB48, 1, 300, 3},
        {TImageKind::RGB48, 11, 257, 7}, {TImageKind::RGB24, 4, 256, 5},
        // Wide enough for the bands to run on two threads at once.
        {TImageKind::Grey16, 300, 260, 7}, {TImageKind::RGB48, 120, 200, 5},
    };
    std::mt19937 random(11);
    for (const TCase& t : cases) {
        const bool grey = t.Kind == TImageKind::Grey16 || t.Kind == TImageKind::Grey32;
        const std::size_t n = static_cast<std::size_t>(t.Width) * t.Height * (grey ? 1 : 3);
        std::vector<float> in(n);
        for (float& v : in)
            v = static_cast<float>(random() % 65536);
        if (t.Kind == TImageKind::Grey32 && n > 4) {
            in[0] = std::nanf("");
            in[1] = INFINITY;
            in[2] = -INFINITY;
            in[n - 1] = 3.0e38f;
        }
        if (!grey) in[n - 1] = t.Kind == TImageKind::RGB24 ? 255.0f : 65535.0f;
        const TImageFacts f = Facts(t.Kind, t.Width, t.Height, 0, 65535);
        TDDPParams p = DDPDefaults(f);
        p.EdgeSize = t.EdgeSize;
        p.Offset = 2.5f;
        TDataContainer g1(t.Width, t.Height), g2(t.Width, t.Height);
        TDataContainerRGB c1(t.Width, t.Height), c2(t.Width, t.Height);
        const TPlanes beside = grey ? TPlanes{&g1, nullptr} : TPlanes{nullptr, &c1};
        const TPlanes first = grey ? TPlanes{&g2, nullptr} : TPlanes{nullptr, &c2};
        float* a = grey ? g1.Data() : c1.Data();
        float* b = grey ? g2.Data() : c2.Data();
        std::copy(in.begin(), in.end(), a);
        std::copy(in.begin(), in.end(), b);
        ASSERT_TRUE(RunDDP(p, f, beside, TProgress()));
        const auto process = MakeDDPProcess(p, f);
        ASSERT_TRUE(process->Prepare(first, TProgress()));
        ASSERT_TRUE(RunProcess(*process, f, first, TProgress()));
        ASSERT_EQ(std::memcmp(a, b, n * sizeof(float)), 0)
            << "kind " << int(t.Kind) << ' ' << t.Width << 'x' << t.Height << " size "
            << t.EdgeSize;
    }
}

void FillSky(TFImage& image) {
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x)
            image.SetGrey16(x, y, 1000 + (x * 131 + y * 71) % 3000 + (x == 20 && y == 10) * 40000);
    image.ComputeDisplayRange();
    image.UpdateBitmap();
}

std::vector<std::uint16_t> Samples(const TFImage& image) {
    std::vector<std::uint16_t> out;
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x)
            out.push_back(image.GetGrey16(x, y));
    return out;
}

// The preview announces a blur it computes, and only then; Cancel leaves every sample and the
// screen as they were.
TEST(DDP, ThePreviewRecomputesTheBlurOnlyForANewEdgeSizeAndCancelChangesNothing) {
    TTestHost host;
    TDispatcher dispatcher;
    ASSERT_EQ(host.Image.AllocateGrey(64, 48, 72, 72, 16), 0);
    FillSky(host.Image);
    const std::vector<std::uint16_t> before = Samples(host.Image);
    const auto shown = [&] {
        const TScreenBitmap& b = host.Image.ScreenBitmap;
        return std::vector<std::uint8_t>(b.Bits(), b.Bits() + b.Stride() * b.Height());
    };
    const std::vector<std::uint8_t> screen = shown();
    std::vector<bool> setUps;
    TDDPSession session(host, dispatcher, DDPMessageBase, TProgressRule::RowIndex);
    session.OnPreviewSetUp = [&](bool running) { setUps.push_back(running); };
    dispatcher.SetHandler([&](int message, std::uintptr_t) { session.HandleMessage(message); });
    ASSERT_TRUE(session.Show());
    const TDDPParams defaults = DDPDefaults(FactsOf(host.Image));
    const auto preview = [&](float mid, int size) {
        const int passes = session.PreviewThread()->PassesCompleted();
        TDDPParams p = defaults;
        p.MidLevel = mid;
        p.EdgeSize = size;
        session.RequestPreview(p);
        dispatcher.WaitUntil([&] { return session.PreviewThread()->PassesCompleted() > passes; });
    };
    preview(2000, 0);
    EXPECT_TRUE(setUps.empty());
    preview(2000, 7);
    EXPECT_EQ(setUps, (std::vector<bool>{true, false}));
    preview(500, 7);
    EXPECT_EQ(setUps.size(), 2u) << "a new mid-level keeps the blur";
    preview(500, 3);
    EXPECT_EQ(setUps, (std::vector<bool>{true, false, true, false}));
    EXPECT_NE(shown(), screen);
    session.Close(false);
    dispatcher.SetHandler(nullptr);
    EXPECT_EQ(Samples(host.Image), before);
    EXPECT_EQ(shown(), screen);
}

// The worker reports its blur as "Calculating Edges..." before the development's percentages,
// gives what the public run gives, and Undo restores every sample.
TEST(DDP, TheWorkerShowsItsEdgesThenDevelopsAndUndoRestores) {
    TTestHost host;
    TDispatcher dispatcher;
    ASSERT_EQ(host.Image.AllocateGrey(64, 48, 72, 72, 16), 0);
    FillSky(host.Image);
    const std::vector<std::uint16_t> before = Samples(host.Image);
    const TImageFacts f = FactsOf(host.Image);
    TDDPParams p = DDPDefaults(f);
    p.EdgeSize = 5;
    TDataContainer expected(64, 48);
    ImageToPlanes(host.Image, &expected, nullptr);
    ASSERT_TRUE(RunDDP(p, f, {&expected, nullptr}, TProgress()));

    TDDPSession session(host, dispatcher, DDPMessageBase, TProgressRule::RowIndex);
    session.WorkerSetUpText = DDPEdgesText;
    session.PreviewEnabled = false; // the worker computes its own blur
    dispatcher.SetHandler([&](int message, std::uintptr_t) {
        if (session.HandleMessage(message)) session.Close(true);
    });
    ASSERT_TRUE(session.Show());
    ASSERT_TRUE(session.Ok(p));
    dispatcher.WaitUntil([&] { return session.WorkerThread() == nullptr; });
    dispatcher.SetHandler(nullptr);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(host.Image.GetGrey16(x, y), ToWord(expected.GetValue(x, y))) << x << ',' << y;
    const auto& t = host.ProgressTexts;
    ASSERT_GE(t.size(), 3u);
    EXPECT_EQ(t[0], "Calculating Edges... (0%)");
    const auto developing = std::find(t.begin(), t.end(), "0%");
    ASSERT_NE(developing, t.end());
    // Row 47 of 48 is round(97.9%): the last tenth shown is 90.
    EXPECT_EQ(*(developing - 1), "Calculating Edges... (90%)");
    ASSERT_EQ(RestoreUndo(host.Image, host.Undo), 0);
    EXPECT_EQ(Samples(host.Image), before);
}

} // namespace
