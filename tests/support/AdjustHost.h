#pragma once
// A main window as a processing command sees it, for driving the adjustment protocol headless:
// it owns the current image and the undo state and records repaints, progress texts and messages.
#include "adjust/AdjustSession.h"

#include <atomic>
#include <limits>
#include <string>
#include <vector>

namespace qv::test {

class TTestHost final : public IAdjustHost {
public:
    TRecordingSink Sink;
    TFImage Image{Sink};
    TDataContainerUndo Undo;
    std::vector<std::string> ProgressTexts;
    std::atomic<int> Repaints{0};
    int DisplayModeResets = 0;
    int Zooms = 0;
    int UndoChanges = 0;
    std::pair<int, int> Shown{0, std::numeric_limits<int>::max()};

    TFImage& CurrentImage() override { return Image; }
    TDataContainerUndo& UndoState() override { return Undo; }
    IMessageSink& Messages() override { return Sink; }
    void RepaintImage() override { Repaints.fetch_add(1); }
    void SetProgressText(const std::string& text) override { ProgressTexts.push_back(text); }
    void ResetDisplayMode() override { ++DisplayModeResets; }
    void ApplyZoom() override { ++Zooms; }
    void UndoChanged() override { ++UndoChanges; }
    std::pair<int, int> ShownRows() override { return Shown; }
};

// Runs a whole command on the host's image: show, one preview, OK, and close once the worker
// has ended. Returns whether the dialog would have closed with OK.
template <class TSession, class P>
bool RunCommand(TTestHost& host, TDispatcher& dispatcher, int base, const P& params) {
    TSession session(host, dispatcher, base);
    dispatcher.SetHandler([&](int message, std::uintptr_t) {
        if (session.HandleMessage(message)) session.Close(true);
    });
    if (!session.Show()) return false;
    session.RequestPreview(params);
    if (!session.Ok(params)) return false;
    dispatcher.WaitUntil([&] { return session.WorkerThread() == nullptr; });
    dispatcher.SetHandler(nullptr);
    return true;
}

} // namespace qv::test
