// Levels through the whole protocol on real images: the worker's results per kind, the channel
// choice, the preview bytes, and the parameters that change nothing.
#include "adjust/Levels.h"
#include "support/AdjustHost.h"

#include <gtest/gtest.h>
#include <vector>

using namespace qv;
using namespace qv::test;

namespace {

// One row of samples: grey kinds hold each sample, colour kinds the same in red, green and blue.
void MakeRow(TFImage& image, TImageKind kind, const std::vector<float>& samples) {
    const int w = static_cast<int>(samples.size());
    const bool grey = kind == TImageKind::Grey16 || kind == TImageKind::Grey32;
    const int bpp = kind == TImageKind::RGB24    ? 24
                    : kind == TImageKind::RGB48  ? 48
                    : kind == TImageKind::Grey16 ? 16
                                                 : 32;
    ASSERT_EQ(grey ? image.AllocateGrey(w, 1, 72, 72, bpp) : image.AllocateRGB(w, 1, 72, 72, bpp),
              0);
    for (int x = 0; x < w; ++x) {
        const float v = samples[static_cast<std::size_t>(x)];
        const auto word = static_cast<std::uint16_t>(v);
        if (kind == TImageKind::RGB24) image.SetPixel24(x, 0, word * 0x010101u);
        if (kind == TImageKind::RGB48) image.SetPixel48(x, 0, {word, word, word});
        if (kind == TImageKind::Grey16) image.SetGrey16(x, 0, word);
        if (kind == TImageKind::Grey32) image.SetGrey32(x, 0, v);
    }
    image.ComputeDisplayRange();
    image.UpdateBitmap();
}

// The red channel (or the grey sample) of pixel x.
float Red(const TFImage& image, int x) {
    switch (image.Kind()) {
    case TImageKind::RGB24:
        return image.GetPixel24(x, 0).Red;
    case TImageKind::RGB48:
        return image.GetPixel48(x, 0).Red;
    case TImageKind::Grey16:
        return image.GetGrey16(x, 0);
    default:
        return image.GetGrey32(x, 0);
    }
}

TEST(Levels, WorkerResultsPerKind) {
    using K = TImageKind;
    const struct {
        const char* what;
        K kind;
        TLevelsParams params;
        std::vector<float> in, out;
    } cases[] = {
        {"identity 24-bit",
         K::RGB24,
         {0, 255, 0, 255, 0},
         {0, 1, 127, 254, 255},
         {0, 1, 127, 254, 255}},
        {"identity 48-bit",
         K::RGB48,
         {0, 65535, 0, 65535, 0},
         {0, 1, 32767, 65534, 65535},
         {0, 1, 32767, 65534, 65535}},
        {"identity 16-bit grey over its data range",
         K::Grey16,
         {3, 60000, 3, 60000, 0},
         {3, 4, 30001, 59999, 60000},
         {3, 4, 30001, 59999, 60000}},
        {"input 50..200 onto 0..255",
         K::RGB24,
         {50, 200, 0, 255, 0},
         {30, 50, 125, 200, 220},
         {0, 0, 128, 255, 255}},
        {"colour below the black point goes below the output black, down to 0",
         K::RGB24,
         {100, 110, 100, 200, 0},
         {0, 95, 100, 105, 120},
         {0, 50, 100, 150, 255}},
        {"grey below the black point gives exactly the output black",
         K::Grey16,
         {100, 110, 100, 200, 0},
         {0, 95, 100, 105, 120},
         {100, 100, 100, 150, 200}},
        {"grey output black above output white gives output white",
         K::Grey16,
         {100, 1000, 800, 200, 0},
         {0, 100, 550, 1000, 5000},
         {200, 200, 200, 200, 200}},
        // Float samples are mapped as they are, not through a table of rounded samples.
        {"float grey",
         K::Grey32,
         {0, 1024, 0, 1, 0},
         {512.5f, 0, 1024, 2048, 256.25f},
         {0.50048828125f, 0, 1, 1, 0.250244140625f}},
        {"equal input points change nothing",
         K::RGB24,
         {100, 100, 0, 255, 0},
         {0, 99, 100, 101, 255},
         {0, 99, 100, 101, 255}},
        {"equal output points change nothing",
         K::Grey16,
         {0, 1000, 7, 7, 0},
         {0, 5, 500, 9000},
         {0, 5, 500, 9000}},
    };
    for (const auto& c : cases) {
        TTestHost host;
        TDispatcher dispatcher;
        MakeRow(host.Image, c.kind, c.in);
        ASSERT_TRUE((RunCommand<TLevelsSession>(host, dispatcher, LevelsMessageBase, c.params)))
            << c.what;
        for (std::size_t x = 0; x < c.out.size(); ++x)
            EXPECT_EQ(Red(host.Image, static_cast<int>(x)), c.out[x]) << c.what << ", pixel " << x;
        EXPECT_TRUE(host.Undo.Enabled) << c.what;
    }
}

TEST(Levels, OnlyTheChosenChannelIsMapped) {
    // (125, 30, 220) with 50..200 onto 0..255 maps to (128, 0, 255).
    const TBGR expected[] = {{255, 0, 128}, {220, 30, 128}, {220, 0, 125}, {255, 30, 125}};
    for (std::uint8_t channel = 0; channel < 4; ++channel) {
        TTestHost host;
        TDispatcher dispatcher;
        // Rows of seven pixels, every one checked: the lookups run over several pixels at once.
        ASSERT_EQ(host.Image.AllocateRGB(7, 2, 72, 72, 24), 0);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 7; ++x)
                host.Image.SetPixel24(x, y, 0x7D1EDC);
        host.Image.UpdateBitmap();
        ASSERT_TRUE((RunCommand<TLevelsSession>(host, dispatcher, LevelsMessageBase,
                                                TLevelsParams{50, 200, 0, 255, channel})));
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(host.Image.GetPixel24(x, 1), expected[channel])
                << "channel " << int(channel) << ", pixel " << x;
    }
}

TEST(Levels, ProgressCountsTheIndexOfTheRowDone) {
    TTestHost host;
    TDispatcher dispatcher;
    ASSERT_EQ(host.Image.AllocateRGB(3, 10, 72, 72, 24), 0);
    host.Image.UpdateBitmap();
    TLevelsSession session(host, dispatcher, LevelsMessageBase, LevelsProgressRule);
    dispatcher.SetHandler([&](int m, std::uintptr_t) {
        if (session.HandleMessage(m)) session.Close(true);
    });
    ASSERT_TRUE(session.Show());
    ASSERT_TRUE(session.Ok({50, 200, 0, 255, 0}));
    dispatcher.WaitUntil([&] { return session.WorkerThread() == nullptr; });
    dispatcher.SetHandler(nullptr);
    // After row i of 10: round(i / 10 x 100), so the last row shows 90%; the panel is then emptied.
    const std::vector<std::string> expected{"0%",  "10%", "20%", "30%", "40%", "50%",
                                            "60%", "70%", "80%", "90%", ""};
    EXPECT_EQ(host.ProgressTexts, expected);
}

// The red display byte of each pixel of row 0 once a preview with params has been drawn.
std::vector<int> PreviewBytes(TTestHost& host, const TLevelsParams& params) {
    TDispatcher dispatcher;
    TLevelsSession session(host, dispatcher, LevelsMessageBase);
    dispatcher.SetHandler([&](int m, std::uintptr_t) { session.HandleMessage(m); });
    std::vector<int> bytes;
    if (!session.Show()) return bytes;
    session.RequestPreview(params);
    // The dialog resets the preview event once the pass has ended, drawn or not.
    dispatcher.WaitUntil([&] { return !session.PreviewEvent().IsSet(); });
    const std::uint8_t* row = host.Image.ScreenBitmap.Row(0);
    for (int x = 0; x < host.Image.Width; ++x)
        bytes.push_back(row[3 * x + 2]);
    session.Close(false);
    dispatcher.SetHandler(nullptr);
    return bytes;
}

TEST(Levels, PreviewBytes) {
    using K = TImageKind;
    const struct {
        const char* what;
        K kind;
        TLevelsParams params;
        std::vector<float> in;
        std::vector<int> shown;
    } cases[] = {
        {"24-bit", K::RGB24, {50, 200, 0, 255, 0}, {30, 125, 220}, {0, 128, 255}},
        // 1000 -> 500, 40000 -> 20000.3, 65535 -> 32768: their high bytes.
        {"48-bit shows the high byte",
         K::RGB48,
         {0, 65535, 0, 32768, 0},
         {1000, 40000, 65535},
         {1, 78, 128}},
        // 550 is shown at 127.5, rounded to the even 128.
        {"grey stretches the output range",
         K::Grey16,
         {100, 1000, 100, 1000, 0},
         {100, 550, 1000},
         {0, 128, 255}},
        {"grey output black above output white",
         K::Grey16,
         {100, 1000, 800, 200, 0},
         {100, 550, 1000},
         {255, 255, 255}},
        // The display of the unchanged image stays.
        {"equal input points draw nothing",
         K::RGB24,
         {100, 100, 0, 255, 0},
         {30, 100, 220},
         {30, 100, 220}},
    };
    for (const auto& c : cases) {
        TTestHost host;
        MakeRow(host.Image, c.kind, c.in);
        EXPECT_EQ(PreviewBytes(host, c.params), c.shown) << c.what;
        EXPECT_EQ(Red(host.Image, 1), c.in[1]) << c.what << ": the preview leaves the pixels";
    }
}

} // namespace
