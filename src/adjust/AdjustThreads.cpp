#include "AdjustThreads.h"

#include "core/ParallelRows.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace qv {

TAdjustThreadBase::TAdjustThreadBase(const TImageFacts& facts, TDispatcher& dispatcher,
                                     int messageBase)
    : FFacts(facts), FDispatcher(dispatcher), FMessageBase(messageBase) {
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

void TAdjustThreadBase::Resume() {
    FThread = std::thread([this] {
        Execute();
        FFinished.store(true);
        FDispatcher.Wake();
    });
}

void TAdjustThreadBase::Join() {
    if (FThread.joinable()) FThread.join();
}

void TAdjustThreadBase::Post(int message) {
    FDispatcher.Post(FMessageBase + message, reinterpret_cast<std::uintptr_t>(this));
}

// ---- preview ----

TPreviewThread::TPreviewThread(const TImageFacts& facts, TDispatcher& dispatcher, int messageBase,
                               TEvent& previewEvent, TScreenBitmap& screen)
    : TAdjustThreadBase(facts, dispatcher, messageBase), FPreviewEvent(previewEvent),
      FScreen(screen) {}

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

void TPreviewThread::RunPass() {
    // The request that started this pass is served by it: only later ones restart it.
    RestartRequested.store(false);
    std::unique_ptr<TPlaneProcess> process = BuildProcess();
    const int h = Facts().Height;
    if (!process || FScreen.Height() != h || FScreen.Width() != Facts().Width) return;
    std::unique_ptr<TPointResults> table = TabulatePoint(*process, Facts());
    std::vector<float> scratch(static_cast<std::size_t>(Facts().Width) * 3);
    int r = 0;
    while (r < h) {
        DrawRow(*process, table.get(), r, scratch.data());
        ++r;
        if (RestartRequested.exchange(false)) {
            r = 0;
            process = BuildProcess();
            table = TabulatePoint(*process, Facts());
            FRestarts.fetch_add(1);
        }
        if (r % RepaintRows == 0 && OnRepaint) Dispatcher().Call(OnRepaint);
        if (Terminated()) return;
    }
    FCompleted.fetch_add(1);
}

// ---- worker ----

TWorkerThread::TWorkerThread(const TImageFacts& facts, TDispatcher& dispatcher, int messageBase,
                             TEvent& doneEvent, TProgressRule rule, int threads)
    : TAdjustThreadBase(facts, dispatcher, messageBase), FDoneEvent(doneEvent), FRule(rule),
      FThreads(std::max(1, threads)) {}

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

// The percentage after each row of [first, last]: shown whenever it is a multiple of 10 (a text
// equal to the one on screen is not sent again).
void TWorkerThread::RowsDone(int first, int last) {
    const int h = Facts().Height;
    for (int r = first; r <= last; ++r) {
        const int rows = FRule == TProgressRule::RowsDone ? r + 1 : r;
        const int percent = static_cast<int>(std::nearbyint(static_cast<double>(rows) / h * 100));
        Progress.store(percent);
        if (percent % 10 != 0 || percent == FLastShown) continue;
        FLastShown = percent;
        if (OnProgress) {
            const std::string text = std::to_string(percent) + "%";
            Dispatcher().Call([this, text] { OnProgress(text); });
        }
    }
}

void TWorkerThread::ComputeInPlace(const TPlaneProcess& process) {
    const TImageFacts& f = Facts();
    const std::unique_ptr<TPointResults> table = TabulatePoint(process, f);
    // Rows are independent here, so chunks of rows run on every thread with identical results;
    // progress is shown between chunks, in row order.
    // Sixteen chunks: few thread starts, and the percentages of every row are still shown in
    // order at the end of each chunk.
    const int chunk = std::max(1, std::min(f.Height, std::max(64, f.Height / 16)));
    for (int first = 0; first < f.Height && !Terminated(); first += chunk) {
        const int last = std::min(f.Height, first + chunk);
        ParallelRows(last - first, f.Width, FThreads, [&](int a, int b) {
            for (int y = first + a; y < first + b; ++y) {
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
            }
        });
        RowsDone(first, last - 1);
    }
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
