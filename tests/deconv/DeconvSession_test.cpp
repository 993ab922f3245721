// The deconvolution dialogs' runner without a window: the preview block's drag, a preview, a
// full run with its iteration reports and Undo, and a stop that leaves everything as it was.
#include "core/DataContainerUndo.h"
#include "deconv/DeconvSession.h"
#include "support/AdjustHost.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

// Drives the preview block's geometry directly and a TDeconvSession through a fixture that stands
// in for the dialog. A session test fills the host image, binds callbacks, shows the session and
// starts a run or preview, then waits on the dispatcher until the end message has been handled.
// The results are compared with the same deconvolution called directly, or with a copy of the
// pixels taken before the start. Binding has to come before the start, because the wait ends only
// through the handler that Bind installs.
TEST(DeconvPreviewRect, DragStaysInsideTheImage) {
    const TPreviewRect start = InitialPreviewRect(1000, 600);
    EXPECT_EQ(start, (TPreviewRect{0, 0, 255, 255}));
    const struct {
        int Dx, Dy;
        TPreviewRect Expected;
    } cases[] = {
        {2000, 0, {743, 0, 999, 256}},  // past the right edge
        {100, 30, {100, 30, 356, 286}}, // inside
        {-50, -5, {0, 0, 255, 255}},    // past the top-left corner
        {500, 900, {500, 343, 756, 599}},
    };
    // A moved block's right and bottom lie 256 beyond its left and top, so in a 1000 wide image
    // the left stops at 999 - 256 = 743. The block held at the top-left corner keeps the initial
    // 255.
    for (const auto& c : cases)
        EXPECT_EQ(DragPreviewRect(start, c.Dx, c.Dy, 1000, 600), c.Expected)
            << c.Dx << ", " << c.Dy;
    // One side of 255 is enough, however short the other; 254 on both is too small.
    EXPECT_TRUE(CanDragPreview(255, 10));
    EXPECT_FALSE(CanDragPreview(254, 254));
}

class DeconvSessionTest : public testing::Test {
protected:
    test::TTestHost Host;
    TDispatcher Dispatcher;
    std::vector<std::string> Statuses;
    // None is also how a preview ends, so Ended, not this, tells whether the end message has come.
    TDeconvSession::TOutcome Outcome = TDeconvSession::TOutcome::None;
    bool Ended = false;

    void FillGrey(int width, int height) {
        // A fatal assertion here leaves only this helper; the calling test goes on.
        ASSERT_EQ(Host.Image.AllocateGrey(width, height, 72, 72, 16), 0);
        // The pattern stays within 200 to 1099, with 5000 more on the diagonal: sample (10, 10) is
        // 200 + 480 + 5000 = 5680, well inside 16 bits.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                Host.Image.SetGrey16(x, y, 200 + (x * 37 + y * 11) % 900 + (x == y) * 5000);
        Host.Image.ComputeDisplayRange();
        Host.Image.UpdateBitmap();
    }

    std::vector<double> Pixels() const {
        std::vector<double> out;
        for (int y = 0; y < Host.Image.Height; ++y)
            for (int x = 0; x < Host.Image.Width; ++x)
                out.push_back(Host.Image.GetValue(x, y));
        return out;
    }

    // Binds the session to the dispatcher, recording statuses; stop(session, status) may act.
    void Bind(TDeconvSession& session,
              std::function<void(TDeconvSession&, const std::string&)> onStatus = {}) {
        session.OnChanged = [this, &session, onStatus] {
            // Repeats of the same status in a row are recorded once, but onStatus below still runs
            // for each change.
            if (Statuses.empty() || Statuses.back() != session.Status())
                Statuses.push_back(session.Status());
            if (onStatus) onStatus(session, session.Status());
        };
        // Whatever message arrives counts as the end. Ended is set after HandleMessage, so Outcome
        // is ready when the wait returns.
        Dispatcher.SetHandler([this, &session](int message, std::uintptr_t) {
            Outcome = session.HandleMessage(message);
            Ended = true;
        });
    }
    void WaitForEnd() {
        Dispatcher.WaitUntil([this] { return Ended; });
        // The handler refers to the test's local session, which is destroyed before the fixture's
        // dispatcher.
        Dispatcher.SetHandler(nullptr);
    }
};

TEST_F(DeconvSessionTest, FullRunReportsIterationsAndCanBeUndone) {
    FillGrey(100, 80);
    const std::vector<double> before = Pixels();
    TDeconvParams params;
    params.Iterations = 4;
    params.PSF = {TPSFKind::Gaussian, 1.5f};

    TRecordingSink sink;
    TFImage expected(sink);
    ASSERT_EQ(expected.AllocateGrey(100, 80, 72, 72, 16), 0);
    // The reference gets its samples before the session starts, since the run overwrites the host
    // image.
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x)
            expected.SetGrey16(x, y, Host.Image.GetGrey16(x, y));
    ASSERT_TRUE(DeconvolveImage(TDeconvMethod::LucyRichardson, params, expected, TProgress()));

    TDeconvSession session(Host, Dispatcher, TDeconvMethod::LucyRichardson);
    Bind(session);
    session.Show();
    ASSERT_TRUE(session.StartRun(params));
    EXPECT_FALSE(session.CanClose());
    WaitForEnd();
    EXPECT_EQ(Outcome, TDeconvSession::TOutcome::Applied);
    // Four iterations give three reports: after the last the status goes straight back to Idle.
    EXPECT_EQ(Statuses, (std::vector<std::string>{"Idle", "Starting...", "Iteration: 1",
                                                  "Iteration: 2", "Iteration: 3", "Idle"}));
    EXPECT_EQ(session.ProgressPosition(), 0);
    EXPECT_TRUE(session.CanClose());
    int differ = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x)
            differ += Host.Image.GetGrey16(x, y) != expected.GetGrey16(x, y);
    EXPECT_EQ(differ, 0);
    // Guards against a run that changes nothing.
    EXPECT_NE(Pixels(), before);
    EXPECT_EQ(Host.UndoChanges, 1);
    EXPECT_EQ(Host.DisplayModeResets, 1);
    ASSERT_EQ(RestoreUndo(Host.Image, Host.Undo), 0);
    EXPECT_EQ(Pixels(), before);
}

TEST_F(DeconvSessionTest, StopMidRunLeavesTheImageAndUndo) {
    FillGrey(300, 200);
    const std::vector<double> before = Pixels();
    TDeconvSession session(Host, Dispatcher, TDeconvMethod::VanCittert);
    bool stopped = false;
    Bind(session, [&](TDeconvSession& s, const std::string& status) {
        // Cancel returns false while a run still has to wind down, which sets stopped and keeps a
        // repeated status from cancelling twice.
        if (status == "Iteration: 2" && !stopped) stopped = !s.Cancel();
    });
    session.Show();
    TDeconvParams params;
    // Far more iterations than needed, so the run cannot finish before the stop.
    params.Iterations = 1000;
    ASSERT_TRUE(session.StartRun(params));
    WaitForEnd();
    EXPECT_TRUE(stopped);
    EXPECT_EQ(Outcome, TDeconvSession::TOutcome::Cancelled);
    EXPECT_EQ(session.IterationsDone(), 2); // the stop takes effect after the iteration under way
    EXPECT_NE(std::find(Statuses.begin(), Statuses.end(), "Stopping - please wait..."),
              Statuses.end());
    EXPECT_EQ(Pixels(), before);
    EXPECT_FALSE(Host.Undo.Holding());
    EXPECT_EQ(Host.UndoChanges, 0);
    EXPECT_TRUE(session.CanClose());
}

TEST_F(DeconvSessionTest, PreviewShowsTheBlockResultAndLeavesTheImage) {
    ASSERT_EQ(Host.Image.AllocateRGB(400, 300, 72, 72, 24), 0);
    // Three bytes packed into one value: at (60, 10) they are 300 % 256 = 44, then 30, then 90.
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            Host.Image.SetPixel24(x, y, ((x * 5) % 256) << 16 | ((y * 3) % 256) << 8 | 90);
    Host.Image.UpdateBitmap();
    const std::vector<double> before = Pixels();
    TDeconvSession session(Host, Dispatcher, TDeconvMethod::MaximumEntropy);
    Bind(session);
    session.Show();
    session.MouseDown(200, 200);
    // The block moves against the mouse: from 200 to 150 gives left 50, from 200 to 180 gives top
    // 20.
    ASSERT_TRUE(session.MouseMove(150, 180));
    EXPECT_EQ(session.PreviewRect().Left, 50);
    EXPECT_EQ(session.PreviewRect().Top, 20);
    TDeconvParams params;
    params.Iterations = 3;
    ASSERT_TRUE(session.StartPreview(params));
    EXPECT_FALSE(session.StartRun(params)); // one run at a time
    WaitForEnd();
    EXPECT_EQ(Outcome, TDeconvSession::TOutcome::None);
    EXPECT_TRUE(session.CanClose());
    EXPECT_EQ(Pixels(), before);

    // Repeats the preview's steps by hand at the dragged position. RunMethod restores Observed in
    // place, and U and V join it again only when the colours are rendered.
    TObservedPlanes planes = MakeImagePlane256(Host.Image, 50, 20);
    auto psf = MakePSFPlane(params.PSF, 256, 256);
    ASSERT_TRUE(
        RunMethod(TDeconvMethod::MaximumEntropy, params, *planes.Observed, *psf, TProgress()));
    TScreenBitmap expected;
    ASSERT_TRUE(RenderColourPreview(*planes.Observed, *planes.U, *planes.V, planes.Map,
                                    TImageKind::RGB24, expected));
    const TScreenBitmap& shown = session.PreviewResult();
    ASSERT_EQ(shown.Width(), 256);
    ASSERT_EQ(shown.Height(), 256);
    // Compares 256 whole rows by stride, so any padding bytes must match too.
    EXPECT_TRUE(std::equal(shown.Bits(), shown.Bits() + 256 * shown.Stride(), expected.Bits()));
}

TEST_F(DeconvSessionTest, ImagesBeyondTheTransformAreRefused) {
    // One side past 16384 is enough, though the other is only 2.
    ASSERT_EQ(Host.Image.AllocateGrey(16385, 2, 72, 72, 16), 0);
    TDeconvSession session(Host, Dispatcher, TDeconvMethod::LucyRichardson);
    session.Show();
    // No run starts, so there is no end message and waiting for one would hang.
    EXPECT_FALSE(session.StartRun(TDeconvParams()));
    EXPECT_TRUE(session.CanClose());
    ASSERT_EQ(Host.Sink.Messages().size(), 1u);
}

} // namespace
} // namespace qv
