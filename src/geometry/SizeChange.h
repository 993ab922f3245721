#pragma once
// Commands that give the image a new size (resize, rotate): the undo state records the image
// first, the new planes are computed off the main thread with the progress in status panel 5,
// and the image then takes their size and samples. Undo puts the old image back whole (its size,
// and with it the header's NAXIS1 and NAXIS2). When the new planes cannot be had, the image is
// left as it was and the memory message is shown.
#include "adjust/AdjustSession.h"

#include <functional>
#include <memory>

namespace qv {

struct TNewPlanes {
    std::unique_ptr<TDataContainer> Grey;
    std::unique_ptr<TDataContainerRGB> Colour;
};
// New planes from the image's planes (one of them, by kind); null ones when there is no result.
using TMakeNewPlanes = std::function<TNewPlanes(TPlanes source, const TProgress& progress)>;

// True when the image now holds the result.
bool RunSizeChange(IAdjustHost& host, TDispatcher& dispatcher, const TMakeNewPlanes& make);

// The two commands as such new planes.
struct TResizeParams;
struct TRotateParams;
TMakeNewPlanes ResizeCommand(const TResizeParams& params);
TMakeNewPlanes RotateCommand(const TRotateParams& params);

} // namespace qv
