#include "AdjustThreads.h"

#include "core/ParallelRows.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <cmath>
#include <cstring>
#include <vector>

namespace qv {

TAdjustThreadBase::TAdjustThreadBase(const TImageFacts& facts, TDispatcher& dispatcher,
                                     int messageBase)
    : TDispatchedThread(dispatcher), FFacts(facts), FMessageBase(messageBase) {
    if (facts.IsGrey())
        FPlane = std::make_unique<TDataContainer>(facts.Width, facts.Height);
    else
        FPlanesRGB = std::make_unique<TDataContainerRGB>(facts.Width, facts.Height);
}

TAdjustThreadBase::~TAdjustThreadBase() {
    Terminate();
    Join();
}

bool TAdjustThreadBase::Ok() const { return FPlane ? FPlane->Ok() : FPlanesRGB && FPlanesRGB->Ok(); }

void TAdjustThreadBase::Post(int message) {
    Dispatcher().Post(FMessageBase + message, reinterpret_cast<std::uintptr_t>(this));
}

// ---- preview ----

TPreviewThread::TPreviewThread(const TImageFacts& facts, TDispatcher& dispatcher, int messageBase,
                               TEvent& previewEvent, TScreenBitmap& screen)
    : TAdjustThreadBase(facts, dispatcher, messageBase), FPreviewEvent(previewEvent),
      FScreen(screen) {}

// The thread must have ended before the row helper goes.
TPreviewThread::~TPreviewThread() {
    Terminate();
    Join();
}

void TPreviewThread::Execute() {
    while (!Terminated()) {
        FPreviewEvent.Wait();
        if (Terminated()) break;
        RunPass();
        Post(WM_PREVIEWDONE);
        if (OnRepaint) Dispatcher().Call(OnRepaint);
    }
    Post(WM_PREVIEWENDED);
}

void TPreviewThread::DrawRow(const TPlaneProcess& process, const TPointResults* table, int y,
                             float* scratch) const {
    std::uint8_t* bgr = FScreen.Row(y);
    const int w = Facts().Width;
    if (table) {
        if (Facts().IsGrey())
            table->PreviewGreyRow(Plane()->Row(y), bgr, w);
        else
            table->PreviewColourRow(PlanesRGB()->Row(y), bgr, w);
    } else if (Facts().IsGrey()) {
        process.GreyRow(*Plane(), y, scratch);
        process.GreyDisplay(scratch, bgr, w);
    } else {
        process.ColourRow(*PlanesRGB(), y, scratch);
        ColourDisplay(scratch, bgr, w, Facts().Kind);
    }
}

// A second thread for the rows of a big pass: it draws the second half of each block of rows
// while the preview thread draws the first half.
class TPreviewThread::TRowHelper {
public:
    explicit TRowHelper(const TPreviewThread& owner)
        : FOwner(owner), FScratch(static_cast<std::size_t>(owner.Facts().Width) * 3),
          FThread([this] { Run(); }) {}
    ~TRowHelper() {
        {
            std::lock_guard lock(FMutex);
            FStop = true;
        }
        FChanged.notify_all();
        FThread.join();
    }
    void Start(const TPlaneProcess* process, const TPointResults* table, int first, int last) {
        {
            std::lock_guard lock(FMutex);
            FProcess = process;
            FTable = table;
            FFirst = first;
            FLast = last;
            FBusy = true;
        }
        FChanged.notify_all();
    }
    void Wait() {
        std::unique_lock lock(FMutex);
        FChanged.wait(lock, [this] { return !FBusy; });
    }

private:
    void Run() {
        std::unique_lock lock(FMutex);
        for (;;) {
            FChanged.wait(lock, [this] { return FBusy || FStop; });
            if (FStop) return;
            lock.unlock();
            for (int y = FFirst; y < FLast; ++y)
                FOwner.DrawRow(*FProcess, FTable, y, FScratch.data());
            lock.lock();
            FBusy = false;
            FChanged.notify_all();
        }
    }
    const TPreviewThread& FOwner;
    std::vector<float> FScratch;
    std::mutex FMutex;
    std::condition_variable FChanged;
    const TPlaneProcess* FProcess = nullptr;
    const TPointResults* FTable = nullptr;
    int FFirst = 0, FLast = 0;
    bool FBusy = false, FStop = false;
    std::thread FThread;
};

void TPreviewThread::RunPass() {
    // The request that started this pass is served by it: only later ones restart it.
    RestartRequested.store(false);
    std::unique_ptr<TPlaneProcess> process = BuildProcess();
    const TImageFacts& f = Facts();
    const int h = f.Height;
    if (!process || FScreen.Height() != h || FScreen.Width() != f.Width) return;
    std::unique_ptr<TPointResults> table = TabulatePoint(*process, f);
    std::vector<float> scratch(static_cast<std::size_t>(f.Width) * 3);
    // Big images draw blocks of rows on both cores; restarts and repaints are then decided after
    // each block instead of each row. Small ones are not worth a second thread.
    const bool split = static_cast<long long>(f.Width) * h >= (1 << 20) && f.Width >= 256;
    if (split && !FHelper) FHelper = std::make_unique<TRowHelper>(*this);
    const int block = split ? 256 : 1;
    int r = 0;
    while (r < h) {
        const int end = std::min(h, r + block);
        const int mid = split ? r + (end - r) / 2 : end;
        if (split) FHelper->Start(process.get(), table.get(), mid, end);
        for (int y = r; y < mid; ++y) DrawRow(*process, table.get(), y, scratch.data());
        if (split) FHelper->Wait();
        const int before = r;
        r = end;
        bool repaint = r / RepaintRows > before / RepaintRows;
        if (RestartRequested.exchange(false)) {
            r = 0;
            repaint = true;
            process = BuildProcess();
            FRestarts.fetch_add(1);
            // Parameters that change nothing draw nothing: the pass ends here.
            if (!process) return;
            table = TabulatePoint(*process, f);
        }
        if (repaint && OnRepaint) Dispatcher().Call(OnRepaint);
        if (Terminated()) return;
    }
    FCompleted.fetch_add(1);
}

// ---- worker ----

TWorkerThread::TWorkerThread(const TImageFacts& facts, TDispatcher& dispatcher, int messageBase,
                             TEvent& doneEvent, TProgressRule rule, int threads)
    : TAdjustThreadBase(facts, dispatcher, messageBase), FDoneEvent(doneEvent),
      FProgress(facts.Height, rule), FThreads(std::max(1, threads)) {}

void TWorkerThread::Execute() {
    Progress.store(0);
    if (std::unique_ptr<TPlaneProcess> process = BuildProcess()) {
        if (process->Radius() == 0)
            ComputeInPlace(*process);
        else
            ComputeWithRadius(*process);
    }
    Post(WM_RESULTREADY);
    FDoneEvent.Wait();
    Post(WM_WORKERENDED);
}

void TWorkerThread::RowsDone(int first, int last) {
    FProgress.RowsDone(first, last, Progress, [this](const std::string& text) {
        if (OnProgress) Dispatcher().Call([this, text] { OnProgress(text); });
    });
}

void TWorkerThread::ComputeInPlace(const TPlaneProcess& process) {
    const TImageFacts& f = Facts();
    const std::unique_ptr<TPointResults> table = TabulatePoint(process, f);
    // Rows are independent here, so they run on every thread with identical results.
    ChunkedRows(
        f.Height, f.Width, FThreads,
        [&](int y) {
            if (table) {
                float* row = f.IsGrey() ? Plane()->Row(y) : PlanesRGB()->Row(y);
                table->WorkerRow(row, row, f.IsGrey() ? f.Width : 3 * f.Width);
            } else if (f.IsGrey()) {
                float* row = Plane()->Row(y);
                process.GreyRow(*Plane(), y, row);
                process.GreyFinish(row, f.Width);
            } else {
                float* row = PlanesRGB()->Row(y);
                process.ColourRow(*PlanesRGB(), y, row);
            }
        },
        [this](int first, int last) { RowsDone(first, last); }, [this] { return !Terminated(); });
}

void TWorkerThread::ComputeWithRadius(const TPlaneProcess& process) {
    const TImageFacts& f = Facts();
    const int radius = process.Radius();
    const std::size_t rowFloats = static_cast<std::size_t>(f.Width) * (f.IsGrey() ? 1 : 3);
    auto planeRow = [&](int y) { return f.IsGrey() ? Plane()->Row(y) : PlanesRGB()->Row(y); };
    // Results wait in a ring until no later row reads their input row any more.
    std::vector<float> ring(rowFloats * (radius + 1));
    auto slot = [&](int y) { return ring.data() + rowFloats * (y % (radius + 1)); };
    auto flush = [&](int y) { std::memcpy(planeRow(y), slot(y), rowFloats * sizeof(float)); };
    int y = 0;
    for (; y < f.Height && !Terminated(); ++y) {
        if (f.IsGrey()) {
            process.GreyRow(*Plane(), y, slot(y));
            process.GreyFinish(slot(y), f.Width);
        } else {
            process.ColourRow(*PlanesRGB(), y, slot(y));
        }
        if (y - radius >= 0) flush(y - radius);
        RowsDone(y, y);
    }
    for (int k = std::max(0, y - radius); k < y; ++k) flush(k);
}

} // namespace qv
