/*
 * Holds the filter's parameter check, its opening dialog values and its whole-image entry point,
 * which turns away invalid parameters before the shared command runner sees them.
 */
#include "DWMTMFilter.h"

#include "DWMTMCommand.h"

#include <cmath>

namespace qv {

bool IsValid(const TDWMTMParams& params) {
    // NaN fails the comparisons, so only an infinite StdDev needs the isfinite test; Threshold's
    // upper bound shuts out infinity itself.
    return params.StdDev >= 0 && std::isfinite(params.StdDev) && params.Threshold >= 0 &&
           params.Threshold <= 10;
}

double DWMTMStdDevTop(const TImageFacts& facts) {
    switch (facts.Kind) {
    case TImageKind::RGB24:
        return 128;
    case TImageKind::RGB48:
        return 32767;
    default:
        return static_cast<double>(facts.DataMax) / 2;
    }
}

TDWMTMParams DWMTMDefaults(const TImageFacts& facts) {
    const double positions = std::nearbyint(DWMTMStdDevTop(facts));
    TDWMTMParams p;
    // For RGB48 the quarter is 32767 / 4 = 8191.75, so 8192.
    p.StdDev = static_cast<float>(std::nearbyint(positions / 4));
    return p;
}

bool RunDWMTM(const TDWMTMParams& params, const TImageFacts& facts, TDataContainer* grey,
              TDataContainerRGB* colour, const TProgress& progress) {
    if (!IsValid(params)) return false;
    return RunCommand<TDWMTMParams, MakeDWMTMProcess>(params, facts, {grey, colour}, progress,
                                                      TProgressRule::RowIndex);
}

} // namespace qv
