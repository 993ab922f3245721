// The shapes of the processing framework beyond point operations, through the public run entry
// point and through the session: neighbourhood rows into a second plane, whole-plane work in
// stages with one rising percentage, a set-up computed once and shared by preview and worker,
// and cancel.
#include "adjust/AdjustSession.h"
#include "adjust/CommandRun.h"
#include "support/AdjustHost.h"

#include <gtest/gtest.h>

#include <numeric>

namespace qv {
namespace {

// Vertical three-row sum with the edge rows repeated: reads rows that an in-place run would
// already have overwritten.
class TColumnSum final : public TPlaneProcess {
public:
    // Each result needs the rows above and below as they were before the run, so the results can't
    // go straight into the plane being read.
    TShape Shape() const override { return TShape::Neighbourhood; }
    void GreyRow(const TDataContainer& in, int y, float* out) const override {
        // Clamping repeats the edge row: row 0 gives twice itself plus row 1, and an image of one
        // row gives three times that row.
        Sum(in.Row(Clamp(y - 1, in.Height())), in.Row(y), in.Row(Clamp(y + 1, in.Height())), out,
            in.Width());
    }
    void GreyDisplay(const float*, std::uint8_t*, int) const override {}
    void ColourRow(const TDataContainerRGB& in, int y, float* out) const override {
        // The three channels are interleaved, so one channel of a pixel has the same offset in all
        // three rows and the grey sum serves again with three times the length.
        Sum(in.Row(Clamp(y - 1, in.Height())), in.Row(y), in.Row(Clamp(y + 1, in.Height())), out,
            3 * in.Width());
    }

private:
    static int Clamp(int y, int h) { return y < 0 ? 0 : y >= h ? h - 1 : y; }
    static void Sum(const float* a, const float* b, const float* c, float* out, int n) {
        for (int i = 0; i < n; ++i) out[i] = a[i] + b[i] + c[i];
    }
};

struct TNoParams {
    bool operator==(const TNoParams&) const = default;
};

std::unique_ptr<TPlaneProcess> MakeColumnSum(const TNoParams&, const TImageFacts&) {
    return std::make_unique<TColumnSum>();
}

TImageFacts Facts(int w, int h, TImageKind kind) {
    TImageFacts f;
    f.Width = w;
    f.Height = h;
    f.Kind = kind;
    return f;
}

TEST(CommandRun, ANeighbourhoodReadsTheInputRowsNotItsOwnResults) {
    for (const TImageKind kind : {TImageKind::Grey32, TImageKind::RGB48}) {
        SCOPED_TRACE(static_cast<int>(kind));
        // Tall enough for the rows to run in several chunks on the pool.
        const TImageFacts f = Facts(700, 301, kind);
        const int n = f.IsGrey() ? f.Width : 3 * f.Width;
        // Both containers always exist, but the one this kind doesn't use is a single pixel and is
        // passed to the run as a null pointer.
        TDataContainer grey(f.IsGrey() ? f.Width : 1, f.IsGrey() ? f.Height : 1);
        TDataContainerRGB colour(f.IsGrey() ? 1 : f.Width, f.IsGrey() ? 1 : f.Height);
        float* data = f.IsGrey() ? grey.Data() : colour.Data();
        std::vector<float> input(static_cast<std::size_t>(n) * f.Height);
        // The period 977 doesn't divide either row length (700 or 2100), so neighbouring rows
        // differ and a mixed-up row shows. The values are whole numbers up to 976, so sums of
        // three are exact in float and can be compared for equality.
        for (std::size_t i = 0; i < input.size(); ++i) input[i] = data[i] = float(i % 977);
        const TPlanes planes = f.IsGrey() ? TPlanes{&grey, nullptr} : TPlanes{nullptr, &colour};
        // The extra parentheses keep the comma between the template arguments from splitting the
        // macro's argument.
        ASSERT_TRUE((RunCommand<TNoParams, MakeColumnSum>({}, f, planes, TProgress())));
        // The pointer is fetched again so that the check doesn't depend on the run leaving its
        // results in the buffer the plane started with.
        data = f.IsGrey() ? grey.Data() : colour.Data();
        for (int y = 0; y < f.Height; ++y)
            for (int i = 0; i < n; ++i) {
                // Expected sums come from the saved copy of the input, with the row limited to the
                // image in the same way as the process does it.
                const auto at = [&](int row) {
                    row = std::clamp(row, 0, f.Height - 1);
                    return input[static_cast<std::size_t>(row) * n + i];
                };
                ASSERT_EQ(data[static_cast<std::size_t>(y) * n + i],
                          at(y - 1) + at(y) + at(y + 1))
                    << y << "," << i;
            }
    }
}

// Four stages of fifty steps each; doubles the plane at the end. Stops when asked to.
class TStaged final : public TPlaneProcess {
public:
    TShape Shape() const override { return TShape::WholePlane; }
    bool RunWhole(TPlanes planes, const TProgress& progress) const override {
        for (int stage = 0; stage < 4; ++stage) {
            // Each stage covers a quarter of the whole: step 25 of 50 in stage 1 stands at (1 +
            // 0.5) / 4 = 37.5%.
            const TProgress part = progress.Step(stage, 4);
            for (int step = 1; step <= 50; ++step) {
                // Cancel is polled before every step, and the plane is written only after the last
                // stage, so a cancelled run leaves it untouched.
                if (part.Cancelled()) return false;
                part.Count(step, 50);
            }
        }
        TDataContainer& g = *planes.Grey;
        for (int i = 0; i < g.Width() * g.Height(); ++i) g.Data()[i] *= 2;
        return true;
    }
    void GreyRow(const TDataContainer&, int, float*) const override {}
    void GreyDisplay(const float* row, std::uint8_t* bgr, int width) const override {
        LinearGreyDisplay(row, bgr, width, 0, 255);
    }
    void ColourRow(const TDataContainerRGB&, int, float*) const override {}
};

std::unique_ptr<TPlaneProcess> MakeStaged(const TNoParams&, const TImageFacts&) {
    return std::make_unique<TStaged>();
}

TEST(CommandRun, AWholePlaneCommandInStagesReportsOneRisingPercentageAndStopsWhenCancelled) {
    const TImageFacts f = Facts(4, 3, TImageKind::Grey32);
    TDataContainer plane(4, 3);
    std::fill_n(plane.Data(), 12, 5.0f);
    std::vector<int> seen;
    ASSERT_TRUE((RunCommand<TNoParams, MakeStaged>(
        {}, f, {&plane, nullptr}, TProgress([&](int p) { seen.push_back(p); }, nullptr))));
    // The 200 steps are half a percent each, yet every value from 0 to 100 must arrive exactly
    // once and in order.
    std::vector<int> expected(101);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(plane.GetValue(3, 2), 10.0f);

    int reports = 0;
    // Cancel turns true after the 61st report, well before the last stage ends. The plane still
    // holds 10 from the first run; a run that finished would have made it 20.
    const TProgress stopping([&](int) { ++reports; }, [&] { return reports > 60; });
    EXPECT_FALSE((RunCommand<TNoParams, MakeStaged>({}, f, {&plane, nullptr}, stopping)));
    EXPECT_EQ(plane.GetValue(3, 2), 10.0f) << "a stopped run never reached its result";
}

// Adds the image's mean, found by a set-up that reads the pixels; counts its set-ups.
std::atomic<int> SetUps{0};

struct TMeanParams {
    float Scale = 1;
    bool operator==(const TMeanParams&) const = default;
};

class TAddMean final : public TPlaneProcess {
public:
    explicit TAddMean(float scale) : FScale(scale) {}
    // Must run before any row is computed: it stores the mean that GreyRow only reads. Without it
    // FMean stays 0 and the rows come out unchanged.
    bool Prepare(TPlanes in, const TProgress&) override {
        SetUps.fetch_add(1);
        const TDataContainer& g = *in.Grey;
        double sum = 0;
        for (int i = 0; i < g.Width() * g.Height(); ++i) sum += g.Data()[i];
        FMean = static_cast<float>(sum / (g.Width() * g.Height()));
        return true;
    }
    void GreyRow(const TDataContainer& in, int y, float* out) const override {
        for (int x = 0; x < in.Width(); ++x) out[x] = in.Row(y)[x] + FScale * FMean;
    }
    void GreyDisplay(const float* row, std::uint8_t* bgr, int width) const override {
        LinearGreyDisplay(row, bgr, width, 0, 65535);
    }
    void ColourRow(const TDataContainerRGB&, int, float*) const override {}

private:
    float FScale;
    float FMean = 0;
};

std::unique_ptr<TPlaneProcess> MakeAddMean(const TMeanParams& p, const TImageFacts&) {
    return std::make_unique<TAddMean>(p.Scale);
}

using TAddMeanSession = TAdjustSessionOf<TMeanParams, MakeAddMean>;

TEST(CommandRun, TheSetUpRunsOncePerParameterChangeAndTheWorkerSharesThePreviewsOne) {
    for (const bool sameAtOK : {true, false}) {
        SCOPED_TRACE(sameAtOK);
        test::TTestHost host;
        ASSERT_EQ(host.Image.AllocateGrey(16, 8, 72, 72, 16), 0);
        // Half the samples are 100 and half 300, so the mean is 200.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x) host.Image.SetGrey16(x, y, x < 8 ? 100 : 300);
        host.Image.ComputeDisplayRange();
        host.Image.UpdateBitmap();
        TDispatcher dispatcher;
        TAddMeanSession session(host, dispatcher, 0x50);
        bool closed = false;
        // The handler closes the session once HandleMessage returns true; the flag lets the test
        // wait for that.
        dispatcher.SetHandler([&](int message, std::uintptr_t) {
            if (session.HandleMessage(message)) {
                session.Close(true);
                closed = true;
            }
        });
        // The counter is shared by both passes of the loop, so it starts again from zero here.
        SetUps = 0;
        ASSERT_TRUE(session.Show());
        session.RequestPreview({1});
        // Waiting for the first pass keeps the second request from overtaking it, so the count
        // below covers two completed passes.
        dispatcher.WaitUntil([&] { return session.PreviewThread()->PassesCompleted() >= 1; });
        session.RequestPreview({1}); // the same parameters again: no new set-up
        dispatcher.WaitUntil([&] { return session.PreviewThread()->PassesCompleted() >= 2; });
        EXPECT_EQ(SetUps.load(), 1);
        ASSERT_TRUE(session.Ok({sameAtOK ? 1.0f : 2.0f}));
        dispatcher.WaitUntil([&] { return closed; });
        // Equal parameters at OK reuse the preview's mean; a new scale costs one more set-up.
        EXPECT_EQ(SetUps.load(), sameAtOK ? 1 : 2);
        // Sample 100 becomes 100 + 1 x 200 = 300, or 100 + 2 x 200 = 500 with the changed scale.
        EXPECT_EQ(host.Image.GetGrey16(0, 0), sameAtOK ? 300 : 500);
        // The handler holds references to the session and the flag, so it is removed before they
        // go out of scope.
        dispatcher.SetHandler(nullptr);
    }
}

} // namespace
} // namespace qv
