#pragma once
// Commands whose work is not built yet. The window keeps them disabled whatever the image, so no
// menu entry or button does nothing when chosen; the tag rule still decides every other command.
// A command that gets built removes its line here.
#include <algorithm>
#include <iterator>
#include <string_view>

namespace qv {

constexpr std::string_view NotBuiltActions[] = {
    "acnFilePrint",
    "acnFileProperties",
    "acnViewEXIF",
    "acnViewIPTC",
    "acnViewFITSHeader",
    "acnImageCalibrate",
    "acnImageEditPal",
    "acnProcessAlignStack",
    "acnProcessRGBCombine",
    "acnProcessLRGBCombine",
};

constexpr bool IsBuilt(std::string_view action) {
    return std::find(std::begin(NotBuiltActions), std::end(NotBuiltActions), action) ==
           std::end(NotBuiltActions);
}

} // namespace qv
