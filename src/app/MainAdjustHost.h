#pragma once
// The main window as the processing commands see it: its image, undo state, messages, paint box,
// progress panel and display-mode window.
#include "adjust/AdjustSession.h"

namespace qv {

class TfrmMain;

class TMainAdjustHost final : public IAdjustHost {
public:
    explicit TMainAdjustHost(TfrmMain& main) : FMain(main) {}

    TFImage& CurrentImage() override;
    TDataContainerUndo& UndoState() override;
    IMessageSink& Messages() override;
    void RepaintImage() override;
    void SetProgressText(const std::string& text) override;
    void ResetDisplayMode() override;
    void ApplyZoom() override;
    void UndoChanged() override;
    void ImageResized() override;
    std::pair<int, int> ShownRows() override;

private:
    TfrmMain& FMain;
};

} // namespace qv
