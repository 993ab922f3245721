// Pixel Math: every operator on every kind against values worked out here from the operator's
// definition, the guards that keep every constant sound, and the command through its session
// (worker, progress, Undo).
#include "adjust/PixelMath.h"
#include "core/ThreadHelper.h"
#include "support/AdjustHost.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>

using namespace qv;
using namespace qv::test;

namespace {

using Op = TPixelOperator;

constexpr float Nan = std::numeric_limits<float>::quiet_NaN();

// Grey planes of one row, or colour planes whose one pixel per sample holds it in all channels.
struct TRow {
    TImageFacts Facts;
    TDataContainer Grey{1, 1};
    TDataContainerRGB Colour{1, 1};

    TRow(TImageKind kind, const std::vector<float>& samples)
        : Grey(static_cast<int>(samples.size()), 1), Colour(static_cast<int>(samples.size()), 1) {
        Facts.Kind = kind;
        Facts.Width = static_cast<int>(samples.size());
        Facts.Height = 1;
        Facts.DataMax = 65535;
        for (int x = 0; x < Facts.Width; ++x) {
            Grey.SetValue(x, 0, samples[static_cast<std::size_t>(x)]);
            const float s = samples[static_cast<std::size_t>(x)];
            Colour.SetRGB(x, 0, {s, s, s});
        }
    }
    TPlanes Planes() {
        return Facts.IsGrey() ? TPlanes{&Grey, nullptr} : TPlanes{nullptr, &Colour};
    }
    float Result(int x, int channel = 0) const {
        return Facts.IsGrey() ? Grey.GetValue(x, 0) : Colour.Row(0)[3 * x + channel];
    }
};

// round(x) as a 64-bit integer: the values here are small.
long long Whole(double x) {
    return static_cast<long long>(std::nearbyint(x));
}

// The result of one sample straight from the operator's definition: colour in single precision
// and clamped to its top, grey in double precision, 16-bit clamped to 65535 and float to 2e32.
float Expected(TImageKind kind, Op op, float value, float sample) {
    if ((op == Op::Divide || op == Op::Mod) && value == 0) value = 1;
    long long divisor = Whole(value);
    if (divisor == 0) divisor = 1;
    if (kind == TImageKind::RGB24 || kind == TImageKind::RGB48) {
        const float c = sample, v = value;
        const auto whole = static_cast<long long>(c);
        float r = 0;
        switch (op) {
        case Op::Add:
            r = c + v;
            break;
        case Op::Subtract:
            r = c - v;
            break;
        case Op::Multiply:
            r = c * v;
            break;
        case Op::Divide:
            r = c / v;
            break;
        case Op::Mod:
            r = static_cast<float>(whole % divisor);
            break;
        case Op::Log:
            r = static_cast<float>(std::log(c + 0.5));
            break;
        case Op::And:
            r = static_cast<float>(whole & Whole(v));
            break;
        case Op::Or:
            r = static_cast<float>(whole | Whole(v));
            break;
        case Op::Xor:
            r = static_cast<float>(whole ^ Whole(v));
            break;
        }
        const float top = kind == TImageKind::RGB24 ? 255.0f : 65535.0f;
        return std::nearbyint(std::isnan(r) || r < 0 ? 0.0f : std::min(r, top));
    }
    const double x = sample, v = value;
    double r = 0;
    switch (op) {
    case Op::Add:
        r = x + v;
        break;
    case Op::Subtract:
        r = x - v;
        break;
    case Op::Multiply:
        r = x * v;
        break;
    case Op::Divide:
        r = x / v;
        break;
    case Op::Mod:
        r = static_cast<double>(Whole(x) % divisor);
        break;
    case Op::Log:
        r = std::log(std::max(x, 0.0) + 0.5);
        break;
    case Op::And:
        r = static_cast<double>(Whole(x) & Whole(v));
        break;
    case Op::Or:
        r = static_cast<double>(Whole(x) | Whole(v));
        break;
    case Op::Xor:
        r = static_cast<double>(Whole(x) ^ Whole(v));
        break;
    }
    if (std::isnan(r) || r < 0) r = 0;
    if (kind == TImageKind::Grey16) return static_cast<float>(std::nearbyint(std::min(r, 65535.0)));
    return static_cast<float>(r <= 2e32 ? r : 2e32);
}

const char* Name(Op op) {
    constexpr const char* names[] = {"Add", "Subtract", "Multiply", "Divide", "Mod",
                                     "Log", "And",      "Or",       "Xor"};
    return names[static_cast<int>(op)];
}

TEST(PixelMath, EveryOperatorOnEveryKindFollowsItsDefinition) {
    const struct {
        Op op;
        float value;
    } cases[] = {
        {Op::Add, 10},        {Op::Add, -300.5f}, {Op::Subtract, 2.5f},   {Op::Subtract, -70000},
        {Op::Multiply, 1.5f}, {Op::Multiply, -1}, {Op::Multiply, 257.3f}, {Op::Divide, 3},
        {Op::Divide, 0.5f},   {Op::Divide, -2},   {Op::Mod, 256},         {Op::Mod, 7.5f},
        {Op::Mod, -7},        {Op::Log, 1},       {Op::And, 0xF0F0},      {Op::And, 2.5f},
        {Op::Or, 3},          {Op::Or, 300},      {Op::Xor, 65535},       {Op::Xor, 2.5f},
    };
    const std::vector<float> colour24{0, 1, 2, 7, 127, 128, 200, 250, 255};
    const std::vector<float> word{0, 1, 2, 255, 256, 1000, 32768, 40000, 65535};
    const std::vector<float> real{-7.6f, -0.2f, 0, 0.4f, 2.5f, 3.5f, 1234.56f, 65535.5f, 3e9f};
    const struct {
        TImageKind kind;
        const std::vector<float>& samples;
    } kinds[] = {{TImageKind::RGB24, colour24},
                 {TImageKind::RGB48, word},
                 {TImageKind::Grey16, word},
                 {TImageKind::Grey32, real}};
    for (const auto& k : kinds)
        for (const auto& c : cases) {
            TRow row(k.kind, k.samples);
            ASSERT_TRUE(RunPixelMath({c.op, c.value}, row.Facts, row.Planes(), TProgress()));
            for (int x = 0; x < row.Facts.Width; ++x) {
                const float s = k.samples[static_cast<std::size_t>(x)];
                EXPECT_EQ(row.Result(x), Expected(k.kind, c.op, c.value, s))
                    << "kind " << static_cast<int>(k.kind) << ' ' << Name(c.op) << ' ' << c.value
                    << " of " << s;
                if (!row.Facts.IsGrey()) {
                    EXPECT_EQ(row.Result(x, 2), row.Result(x, 0));
                }
            }
        }
}

// The cases that would divide by zero, overflow an integer or take the logarithm of nothing.
TEST(PixelMath, GuardsGiveSoundResults) {
    const struct {
        TImageKind kind;
        Op op;
        float value;
        std::vector<float> in, out;
    } cases[] = {
        // Clipped at the top; 0 lifted.
        {TImageKind::RGB24, Op::Add, 10, {250, 0}, {255, 10}},
        // Divide and Mod by 0 take 1: Divide changes nothing, Mod gives 0.
        {TImageKind::RGB24, Op::Divide, 0, {0, 77, 255}, {0, 77, 255}},
        {TImageKind::Grey32, Op::Divide, 0, {0.25f, 77}, {0.25f, 77}},
        {TImageKind::Grey16, Op::Mod, 0, {5, 65535}, {0, 0}},
        // A divisor that rounds to 0 is 1 as well.
        {TImageKind::RGB48, Op::Mod, 0.3f, {5, 65535}, {0, 0}},
        {TImageKind::Grey32, Op::Mod, -0.4f, {5.2f, 9}, {0, 0}},
        // ln(0.5) < 0 becomes 0; ln(255.5) ≈ 5.54 rounds to 6; negative grey samples count as 0.
        {TImageKind::RGB24, Op::Log, 1, {0, 255}, {0, 6}},
        {TImageKind::Grey32, Op::Log, 1, {-5, 0.5f, 2}, {0, 0, static_cast<float>(std::log(2.5))}},
        // Xor 65535 inverts, Mod 256 keeps the low byte.
        {TImageKind::Grey16, Op::Xor, 65535, {0, 1, 40000, 65535}, {65535, 65534, 25535, 0}},
        {TImageKind::Grey16, Op::Mod, 256, {0, 255, 256, 0x1234, 65535}, {0, 255, 0, 0x34, 255}},
        // Past 2e32, infinity and NaN: float grey stores 2e32 for the first two, 0 for NaN.
        {TImageKind::Grey32, Op::Divide, 1e-30f, {1e3f, 0, 300}, {2e32f, 0, 2e32f}},
        {TImageKind::Grey32, Op::Multiply, 1e30f, {1e30f, Nan}, {2e32f, 0}},
        // Constants beyond 64-bit integers: 2e32 is a multiple of 2^84, so its low bits are 0.
        {TImageKind::Grey16, Op::And, 2e32f, {65535, 1234}, {0, 0}},
        {TImageKind::Grey16, Op::Or, 2e32f, {0, 1234}, {65535, 65535}},
        {TImageKind::Grey32, Op::Xor, -2e32f, {0, 1234}, {0, 0}},
        {TImageKind::Grey32, Op::Or, 2e32f, {0, 1234}, {2e32f, 2e32f}},
        {TImageKind::Grey32, Op::Mod, 2e32f, {1234.4f, -5}, {1234, 0}},
        {TImageKind::RGB48, Op::Mod, -2e32f, {1234}, {1234}},
    };
    for (const auto& c : cases) {
        TRow row(c.kind, c.in);
        ASSERT_TRUE(RunPixelMath({c.op, c.value}, row.Facts, row.Planes(), TProgress()));
        for (int x = 0; x < row.Facts.Width; ++x)
            EXPECT_EQ(row.Result(x), c.out[static_cast<std::size_t>(x)])
                << Name(c.op) << ' ' << c.value << " of " << c.in[static_cast<std::size_t>(x)];
    }
}

// A 16-bit grey image through the dialog's session: no preview, the worker's result is the
// public run's, progress counts row indices, Undo gives back every sample.
TEST(PixelMath, TheSessionRunsWithoutAPreviewAndUndoRestores) {
    TTestHost host;
    TDispatcher dispatcher;
    ASSERT_EQ(host.Image.AllocateGrey(37, 20, 72, 72, 16), 0);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 37; ++x)
            host.Image.SetGrey16(x, y, (x * 1777 + y * 311) % 65536);
    host.Image.ComputeDisplayRange();
    host.Image.UpdateBitmap();
    std::vector<std::uint16_t> before, expected;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 37; ++x) {
            before.push_back(host.Image.GetGrey16(x, y));
            expected.push_back(static_cast<std::uint16_t>(before.back() ^ 0x00FF));
        }
    TPixelMathSession session(host, dispatcher, PixelMathMessageBase, TProgressRule::RowIndex);
    session.HasPreview = false;
    dispatcher.SetHandler([&](int message, std::uintptr_t) {
        if (session.HandleMessage(message)) session.Close(true);
    });
    ASSERT_TRUE(session.Show());
    EXPECT_EQ(session.PreviewThread(), nullptr);
    session.RequestPreview({Op::Xor, 255});
    ASSERT_TRUE(session.Ok({Op::Xor, 255}));
    dispatcher.WaitUntil([&] { return session.WorkerThread() == nullptr; });
    dispatcher.SetHandler(nullptr);
    std::vector<std::uint16_t> after;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 37; ++x)
            after.push_back(host.Image.GetGrey16(x, y));
    EXPECT_EQ(after, expected);
    // Row 19 of 20 is round(95%): the last text is 90%.
    ASSERT_GE(host.ProgressTexts.size(), 2u);
    EXPECT_EQ(host.ProgressTexts.front(), "0%");
    EXPECT_EQ(host.ProgressTexts[host.ProgressTexts.size() - 2], "90%");
    EXPECT_EQ(host.ProgressTexts.back(), "");
    ASSERT_EQ(RestoreUndo(host.Image, host.Undo), 0);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 37; ++x)
            ASSERT_EQ(host.Image.GetGrey16(x, y), before[static_cast<std::size_t>(y * 37 + x)]);
}

} // namespace
