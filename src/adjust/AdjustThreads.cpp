#include "AdjustThreads.h"

#include "core/ParallelRows.h"

#include <algorithm>
#include <array>
#include <utility>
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

// Rows of a big pass are drawn in blocks on the pool: restarts and repaints are then decided
// after each block instead of each row. Small images draw row by row.
static int PreviewBlockRows(const TImageFacts& f) {
    const bool split = static_cast<long long>(f.Width) * f.Height >= (1 << 20) && f.Width >= 256;
    return split ? 256 : 1;
}

void TPreviewThread::DrawRows(const TPlaneProcess& process, const TPointResults* table,
                              TPlanes source, int first, int last) const {
    const TImageFacts& f = Facts();
    const bool whole = process.Shape() == TShape::WholePlane;
    ParallelRows(last - first, f.Width, last - first > 1 ? HardwareThreads() : 1,
                 [&](int a, int b) {
                     if (!table && !whole) {
                         process.DisplayRows(f, source, first + a, first + b, FScreen);
                         return;
                     }
                     // Looked up, or a whole-plane result that is already in the plane.
                     for (int y = first + a; y < first + b; ++y) {
                         std::uint8_t* bgr = FScreen.Row(y);
                         if (table && f.IsGrey())
                             table->PreviewGreyRow(source.Grey->Row(y), bgr, f.Width);
                         else if (table)
                             table->PreviewColourRow(source.Colour->Row(y), bgr, f.Width);
                         else if (f.IsGrey())
                             process.GreyDisplay(source.Grey->Row(y), bgr, f.Width);
                         else
                             ColourDisplay(source.Colour->Row(y), bgr, f.Width, f.Kind);
                     }
                 });
}

// The whole plane computed on a copy of the planes; false when a restart or a close stopped it.
bool TPreviewThread::ComputeWhole(const TPlaneProcess& process, TPlanes& scratch) {
    const TImageFacts& f = Facts();
    const std::size_t floats =
        static_cast<std::size_t>(f.Width) * f.Height * (f.IsGrey() ? 1 : 3);
    if (f.IsGrey()) {
        if (!FScratch) FScratch = std::make_unique<TDataContainer>(f.Width, f.Height);
        if (!FScratch->Ok()) return false;
        std::copy_n(Plane()->Data(), floats, FScratch->Data());
        scratch = {FScratch.get(), nullptr};
    } else {
        if (!FScratchRGB) FScratchRGB = std::make_unique<TDataContainerRGB>(f.Width, f.Height);
        if (!FScratchRGB->Ok()) return false;
        std::copy_n(PlanesRGB()->Data(), floats, FScratchRGB->Data());
        scratch = {nullptr, FScratchRGB.get()};
    }
    return process.RunWhole(scratch, TProgress(nullptr, [this] { return Interrupted(); }));
}

std::shared_ptr<const TPlaneProcess> TPreviewThread::BuildForPass() {
    std::shared_ptr<const TPlaneProcess> process =
        BuildProcess(TProgress([this](int) { ShowSetUp(true); }, [this] { return Interrupted(); }));
    if (!RestartRequested.load() && !Terminated()) ShowSetUp(false);
    return process;
}

void TPreviewThread::ShowSetUp(bool running) {
    if (FSetUpShown == running || !OnSetUp) return;
    FSetUpShown = running;
    Dispatcher().Call([this, running] { OnSetUp(running); });
}

// The order of a pass's rows: the rows on screen, then those below them, then those above.
static std::array<std::pair<int, int>, 3> PassOrder(int first, int last, int height) {
    first = std::clamp(first, 0, height);
    last = std::clamp(last, first, height);
    if (first == last) first = 0, last = height;
    return {{{first, last}, {last, height}, {0, first}}};
}

void TPreviewThread::RunPass() {
    // The request that started this pass is served by it: only later ones restart it.
    RestartRequested.store(false);
    const TImageFacts& f = Facts();
    const int h = f.Height;
    if (FScreen.Height() != h || FScreen.Width() != f.Width) return;
    const int block = PreviewBlockRows(f);
    for (;;) {
        std::shared_ptr<const TPlaneProcess> process = BuildForPass();
        // Parameters that change nothing draw nothing: the pass ends here.
        if (!process || Terminated()) return;
        TPlanes source = Planes();
        bool restart = false;
        if (process->Shape() == TShape::WholePlane && !ComputeWhole(*process, source)) {
            // Stopped by a close, or no memory for the copy: the pass ends; by a change: again.
            if (Terminated() || !RestartRequested.exchange(false)) return;
            restart = true;
        }
        const std::unique_ptr<TPointResults> table =
            restart ? nullptr : TabulatePoint(*process, f);
        const auto order = PassOrder(FShownFirst.load(), FShownLast.load(), h);
        int drawn = 0;
        for (std::size_t part = 0; part < order.size() && !restart; ++part) {
            const auto [top, bottom] = order[part];
            for (int r = top; r < bottom && !restart;) {
                const int end = std::min(bottom, r + block);
                DrawRows(*process, table.get(), source, r, end);
                const bool shownDone = part == 0 && end == bottom && bottom - top < h;
                const bool repaint = (drawn + end - r) / RepaintRows > drawn / RepaintRows;
                drawn += end - r;
                r = end;
                restart = RestartRequested.exchange(false);
                if ((repaint || shownDone || restart) && OnRepaint) Dispatcher().Call(OnRepaint);
                if (Terminated()) return;
            }
        }
        if (!restart) break;
        FRestarts.fetch_add(1);
    }
    FCompleted.fetch_add(1);
}

// ---- worker ----

TWorkerThread::TWorkerThread(const TImageFacts& facts, TDispatcher& dispatcher, int messageBase,
                             TEvent& doneEvent, TProgressRule rule)
    : TAdjustThreadBase(facts, dispatcher, messageBase), FDoneEvent(doneEvent), FRule(rule) {}

// Every whole percentage is kept; the status panel shows each tenth.
void TWorkerThread::ShowProgress(int percent) {
    Progress.store(percent);
    if (percent % 10 != 0 || !OnProgress) return;
    const std::string text = std::to_string(percent) + "%";
    Dispatcher().Call([this, text] { OnProgress(text); });
}

void TWorkerThread::Execute() {
    Progress.store(0);
    const TProgress progress([this](int percent) { ShowProgress(percent); }, &TerminatedFlag());
    const auto setUpReport = [this](int percent) {
        if (percent % 10 != 0 || !OnProgress) return;
        const std::string text = SetUpText(percent);
        Dispatcher().Call([this, text] { OnProgress(text); });
    };
    if (SetUpText) setUpReport(0);
    const std::shared_ptr<const TPlaneProcess> process =
        BuildProcess(SetUpText ? TProgress(setUpReport, &TerminatedFlag()) : progress.Stage(0, 0));
    // No process: the parameters change nothing, and the planes are the result.
    FCompleted.store(!Terminated() &&
                     (!process || RunProcess(*process, Facts(), Planes(), progress, FRule)));
    Post(WM_RESULTREADY);
    FDoneEvent.Wait();
    Post(WM_WORKERENDED);
}

} // namespace qv
