#include "SizeChange.h"

#include "Resize.h"
#include "Rotate.h"
#include "core/TaskThread.h"
#include "core/ThreadHelper.h"

namespace qv {

bool RunSizeChange(IAdjustHost& host, TDispatcher& dispatcher, const TMakeNewPlanes& make) {
    TFImage& image = host.CurrentImage();
    const TImageFacts facts = FactsOf(image);
    auto grey = facts.IsGrey() ? std::make_unique<TDataContainer>(facts.Width, facts.Height)
                               : nullptr;
    auto colour = facts.IsGrey() ? nullptr
                                 : std::make_unique<TDataContainerRGB>(facts.Width, facts.Height);
    if (grey ? !grey->Ok() : !colour->Ok()) {
        ShowError(host.Messages(), NotEnoughMemoryText);
        return false;
    }
    ImageToPlanes(image, grey.get(), colour.get());
    // A failed save only leaves Undo disabled; the command still runs.
    SaveUndo(image, host.UndoState());
    host.UndoChanged();
    TNewPlanes result;
    RunOffMainThread(
        dispatcher,
        [&](const TProgress& progress) {
            result = make({grey.get(), colour.get()}, progress);
            return result.Grey || result.Colour;
        },
        [&](int percent) { host.SetProgressText(std::to_string(percent) + "%"); });
    host.SetProgressText("");
    const bool done = (result.Grey || result.Colour) &&
                      PlanesToResizedImage(image, result.Grey.get(), result.Colour.get());
    if (!done) ShowError(host.Messages(), NotEnoughMemoryText);
    return done;
}

TMakeNewPlanes ResizeCommand(const TResizeParams& params) {
    return [params](TPlanes source, const TProgress& progress) {
        return source.Grey ? TNewPlanes{ResizeGrey(*source.Grey, params, progress), nullptr}
                           : TNewPlanes{nullptr, ResizeColour(*source.Colour, params, progress)};
    };
}

TMakeNewPlanes RotateCommand(const TRotateParams& params) {
    return [params](TPlanes source, const TProgress& progress) {
        return source.Grey ? TNewPlanes{RotateGrey(*source.Grey, params, progress), nullptr}
                           : TNewPlanes{nullptr, RotateColour(*source.Colour, params, progress)};
    };
}

} // namespace qv
