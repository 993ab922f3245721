#include "DWMTMFilter.h"

#include "DWMTMCommand.h"

#include <cmath>

namespace qv {

bool IsValid(const TDWMTMParams& params) {
    return params.StdDev >= 0 && std::isfinite(params.StdDev) && params.Threshold >= 0 &&
           params.Threshold <= 10;
}

bool RunDWMTM(const TDWMTMParams& params, const TImageFacts& facts, TDataContainer* grey,
              TDataContainerRGB* colour, const TProgress& progress) {
    if (!IsValid(params)) return false;
    return RunCommand<TDWMTMParams, MakeDWMTMProcess>(params, facts, {grey, colour}, progress,
                                                      TProgressRule::RowIndex);
}

} // namespace qv
