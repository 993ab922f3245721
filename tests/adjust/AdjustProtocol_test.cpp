// The adjustment protocol driven without a window: a dispatcher served by the test itself, a
// recording host, and a test command whose rows can be held up to place a restart or a close
// exactly where the test wants it.
#include "adjust/AdjustSession.h"
#include "support/AdjustHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

using namespace qv;
using namespace qv::test;

namespace {

// Adds Offset to every sample; the grey display shows the result byte as it is. Rows pass a gate
// the test may close at a chosen row.
struct TGate {
    std::mutex Mutex;
    std::condition_variable Changed;
    int HoldAtRow = -1; // the pass waits before drawing this row while it is set
    bool Waiting = false;
    std::vector<int> Rows;               // rows drawn, in order
    TDispatcher* WakeWhenHeld = nullptr; // for a main thread waiting while serving calls

    void Pass(int y) {
        std::unique_lock lock(Mutex);
        Rows.push_back(y);
        if (y != HoldAtRow) return;
        Waiting = true;
        Changed.notify_all();
        if (WakeWhenHeld) WakeWhenHeld->Wake();
        Changed.wait(lock, [&] { return HoldAtRow != y; });
        Waiting = false;
    }
    void Release() {
        std::lock_guard lock(Mutex);
        HoldAtRow = -1;
        Changed.notify_all();
    }
    void WaitUntilHeld() {
        std::unique_lock lock(Mutex);
        Changed.wait(lock, [&] { return Waiting; });
    }
};

TGate* CurrentGate = nullptr;

struct TOffsetParams {
    float Offset = 0;
};

class TOffsetProcess final : public TPlaneProcess {
public:
    explicit TOffsetProcess(float offset) : FOffset(offset) {}
    void GreyRow(const TDataContainer& in, int y, float* out) const override {
        if (CurrentGate) CurrentGate->Pass(y);
        for (int x = 0; x < in.Width(); ++x)
            out[x] = in.Row(y)[x] + FOffset;
    }
    void GreyDisplay(const float* row, std::uint8_t* bgr, int width) const override {
        LinearGreyDisplay(row, bgr, width, 0, 255);
    }
    void ColourRow(const TDataContainerRGB& in, int y, float* out) const override {
        for (int i = 0; i < 3 * in.Width(); ++i)
            out[i] = in.Row(y)[i] + FOffset;
    }

private:
    float FOffset;
};

std::unique_ptr<TPlaneProcess> MakeOffset(const TOffsetParams& p, const TImageFacts&) {
    return std::make_unique<TOffsetProcess>(p.Offset);
}

using TOffsetSession = TAdjustSessionOf<TOffsetParams, MakeOffset>;
constexpr int Base = 0x40;

class AdjustProtocol : public ::testing::Test {
protected:
    TTestHost Host;
    TDispatcher Dispatcher;
    TGate Gate;
    std::vector<int> Messages;
    std::unique_ptr<TOffsetSession> Session;
    bool ClosedWithOK = false;

    void SetUp() override {
        CurrentGate = &Gate;
        ASSERT_EQ(Host.Image.AllocateGrey(8, 1200, 72, 72, 16), 0);
        for (int y = 0; y < 1200; ++y)
            for (int x = 0; x < 8; ++x)
                Host.Image.SetGrey16(x, y, 100);
        Host.Image.ComputeDisplayRange();
        Host.Image.UpdateBitmap();
        Session = std::make_unique<TOffsetSession>(Host, Dispatcher, Base);
        Dispatcher.SetHandler([this](int message, std::uintptr_t) {
            Messages.push_back(message - Base);
            if (Session->HandleMessage(message)) {
                Session->Close(true);
                ClosedWithOK = true;
            }
        });
        ASSERT_TRUE(Session->Show());
    }
    void TearDown() override {
        Gate.Release();
        Dispatcher.SetHandler(nullptr);
        Session.reset();
        CurrentGate = nullptr;
    }
    void WaitForPasses(int n) {
        Dispatcher.WaitUntil([&] { return Session->PreviewThread()->PassesCompleted() >= n; });
        Dispatcher.RunPending();
    }
    std::uint8_t ScreenByte(int y) const { return Host.Image.ScreenBitmap.Row(y)[0]; }
};

TEST_F(AdjustProtocol, PreviewDrawsIntoTheScreenBitmapAndRepaintsEvery500Rows) {
    Session->RequestPreview({5});
    WaitForPasses(1);
    EXPECT_EQ(ScreenByte(0), 105);
    EXPECT_EQ(ScreenByte(1199), 105);
    // Rows 500 and 1000 and the end of the pass.
    Dispatcher.WaitUntil([&] { return Host.Repaints.load() >= 3; });
    EXPECT_EQ(Host.Repaints.load(), 3);
    // The image itself is untouched by a preview.
    EXPECT_EQ(Host.Image.GetGrey16(3, 3), 100);
    // The dialog reset the preview event when the pass reported done.
    EXPECT_FALSE(Session->PreviewEvent().IsSet());
    EXPECT_EQ(Messages, std::vector<int>{WM_PREVIEWDONE});
}

TEST_F(AdjustProtocol, AChangeRestartsTheRunningPassAtRowZero) {
    // Held before the first repaint call (row 500), which would wait for this thread.
    Gate.HoldAtRow = 400;
    Session->RequestPreview({1});
    Gate.WaitUntilHeld();
    Session->RequestPreview({9});
    Gate.Release();
    WaitForPasses(1);
    // Rows 0..400 of the first pass, then the whole image again from the top.
    ASSERT_GT(Gate.Rows.size(), 401u);
    EXPECT_EQ(Gate.Rows[400], 400);
    EXPECT_EQ(Gate.Rows[401], 0);
    EXPECT_EQ(Gate.Rows.size(), 401u + 1200u);
    EXPECT_EQ(Session->PreviewThread()->Restarts(), 1);
    EXPECT_EQ(ScreenByte(0), 109);
    EXPECT_EQ(ScreenByte(1199), 109);
}

TEST_F(AdjustProtocol, APassDrawsTheRowsOnScreenFirstAndAChangeStartsThereAgain) {
    Host.Shown = {600, 700};
    // Held in the rows above the screen, drawn last.
    Gate.HoldAtRow = 300;
    Session->RequestPreview({1});
    // The pass repaints on the way there: serve its calls while waiting.
    Gate.WakeWhenHeld = &Dispatcher;
    Dispatcher.WaitUntil([&] {
        std::lock_guard lock(Gate.Mutex);
        return Gate.Waiting;
    });
    Session->RequestPreview({9});
    Gate.Release();
    WaitForPasses(1);
    std::vector<int> first;
    for (int y = 600; y < 1200; ++y)
        first.push_back(y);
    for (int y = 0; y <= 300; ++y)
        first.push_back(y);
    ASSERT_EQ(Gate.Rows.size(), first.size() + 1200u);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), Gate.Rows.begin()));
    // The second pass: the screen's rows, those below, those above.
    std::vector<int> second(Gate.Rows.begin() + static_cast<long>(first.size()), Gate.Rows.end());
    EXPECT_EQ(second[0], 600);
    EXPECT_EQ(second[99], 699);
    EXPECT_EQ(second[100], 700);
    EXPECT_EQ(second[600], 0);
    EXPECT_EQ(std::set<int>(second.begin(), second.end()).size(), 1200u);
    EXPECT_EQ(ScreenByte(0), 109);
    EXPECT_EQ(ScreenByte(650), 109);
    EXPECT_EQ(ScreenByte(1199), 109);
}

TEST_F(AdjustProtocol, UncheckedPreviewComputesNothingButOKAppliesTheParameters) {
    Session->PreviewEnabled = false;
    Session->RequestPreview({50});
    ASSERT_TRUE(Session->Ok({7}));
    Dispatcher.WaitUntil([&] { return ClosedWithOK; });
    EXPECT_EQ(Session->PreviewThread(), nullptr);
    EXPECT_EQ(Host.Image.GetGrey16(0, 0), 107);
    EXPECT_EQ(Host.Image.GetGrey16(7, 1199), 107);
}

TEST_F(AdjustProtocol, WorkerReportsProgressInStepsOfTenThenWritesBackAndCloses) {
    ASSERT_TRUE(Session->Ok({3}));
    EXPECT_TRUE(Session->Busy());
    EXPECT_FALSE(Session->CanClose());
    EXPECT_TRUE(Host.Undo.Enabled);
    Dispatcher.WaitUntil([&] { return ClosedWithOK; });
    EXPECT_FALSE(Session->Busy());
    // 1200 rows: the first row already rounds to 0 %, a multiple of 10.
    const std::vector<std::string> expected = {"0%",  "10%", "20%", "30%", "40%",  "50%",
                                               "60%", "70%", "80%", "90%", "100%", ""};
    EXPECT_EQ(Host.ProgressTexts, expected);
    EXPECT_EQ(Host.Image.GetGrey16(0, 0), 103);
    // Closing with OK recomputes the range over the new data and resets the display mode.
    EXPECT_EQ(Host.Image.DataMin, 103);
    EXPECT_EQ(Host.Image.DisplayMax, 103);
    EXPECT_EQ(Host.DisplayModeResets, 1);
    EXPECT_EQ(ScreenByte(0), 255); // min = max: white
    // Undo holds the earlier pixels.
    EXPECT_EQ(RestoreUndo(Host.Image, Host.Undo), 0);
    EXPECT_EQ(Host.Image.GetGrey16(0, 0), 100);
    EXPECT_FALSE(Host.Undo.Enabled);
}

TEST_F(AdjustProtocol, CloseIsRefusedWhileTheWorkerIsBusy) {
    Gate.HoldAtRow = 10; // holds the worker, which runs the same rows
    Session->PreviewEnabled = false;
    ASSERT_TRUE(Session->Ok({1}));
    Gate.WaitUntilHeld();
    Dispatcher.RunPending();
    EXPECT_FALSE(Session->CanClose());
    Gate.Release();
    Dispatcher.WaitUntil([&] { return ClosedWithOK; });
    EXPECT_TRUE(Session->CanClose());
}

TEST_F(AdjustProtocol, CancelLeavesTheImageAndRedrawsTheDisplayFromIt) {
    Session->RequestPreview({60});
    WaitForPasses(1);
    ASSERT_EQ(ScreenByte(5), 160);
    const float displayMin = Host.Image.DisplayMin;
    Session->Close(false);
    EXPECT_EQ(Host.Image.GetGrey16(1, 5), 100);
    EXPECT_EQ(Host.Image.DisplayMin, displayMin);
    EXPECT_EQ(Host.DisplayModeResets, 0);
    EXPECT_EQ(ScreenByte(5), 255); // the plain image again (one value: white)
    EXPECT_FALSE(Host.Undo.Enabled);
}

TEST_F(AdjustProtocol, CloseWaitsForAPassThatIsInsideARepaintCall) {
    // The repaint at row 500 blocks until the main thread serves it; closing then must serve it
    // rather than wait forever.
    Session->RequestPreview({2});
    Dispatcher.WaitUntil([&] {
        std::lock_guard lock(Gate.Mutex);
        return Gate.Rows.size() >= 500;
    });
    Session->Close(false);
    EXPECT_EQ(Session->PreviewThread(), nullptr);
}

TEST(AdjustRequests, ARequestArrivingBeforeTheDoneMessageIsHandledIsNotLost) {
    // Fewer than 500 rows: the pass makes no repaint call before it ends.
    TTestHost host;
    TDispatcher dispatcher;
    ASSERT_EQ(host.Image.AllocateGrey(8, 100, 72, 72, 16), 0);
    host.Image.UpdateBitmap();
    TOffsetSession session(host, dispatcher, Base);
    dispatcher.SetHandler([&](int message, std::uintptr_t) { session.HandleMessage(message); });
    ASSERT_TRUE(session.Show());
    session.RequestPreview({1});
    // The pass ends; its done message waits, unserved, in the queue.
    while (session.PreviewThread()->PassesCompleted() < 1)
        std::this_thread::yield();
    session.RequestPreview({4});
    // Served with a deadline: a lost request would leave the thread waiting for ever.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (session.PreviewThread()->PassesCompleted() < 2 &&
           std::chrono::steady_clock::now() < deadline) {
        dispatcher.RunPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(session.PreviewThread()->PassesCompleted(), 2);
    EXPECT_EQ(host.Image.ScreenBitmap.Row(60)[0], 4);
    session.Close(false);
    dispatcher.SetHandler(nullptr);
}

TEST(AdjustMemory, PlanesThatCannotBeHadChangeNothing) {
    TTestHost host;
    TDispatcher dispatcher;
    ASSERT_EQ(host.Image.AllocateGrey(4, 4, 72, 72, 32), 0);
    // Claim a size far beyond this machine's memory.
    host.Image.Width = host.Image.Height = 1 << 20;
    TOffsetSession session(host, dispatcher, Base);
    EXPECT_FALSE(session.Show());
    host.Image.Width = host.Image.Height = 4;
    ASSERT_EQ(host.Sink.Texts().size(), 1u);
    EXPECT_EQ(host.Sink.Texts()[0], NotEnoughMemoryText);
    EXPECT_FALSE(host.Undo.Enabled);
}

} // namespace
