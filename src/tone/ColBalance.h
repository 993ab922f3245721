#pragma once
// Colour balance: a constant offset per channel, each a percentage of the channel's full scale.
// With k = 2.55 (24-bit) or 655.35 (48-bit), c := c + k x shift summed in double precision,
// then within 0 … top (NaN to 0). The result keeps k in single precision; the preview, as the
// dialog has always shown it, in double (a result on a half may show one level apart).
// Grey images are not changed.
#include "adjust/AdjustSession.h"

namespace qv {

struct TColBalanceParams {
    float Red = 0; // percent, -100 … 100
    float Green = 0;
    float Blue = 0;
    bool operator==(const TColBalanceParams&) const = default;
};

std::unique_ptr<TPlaneProcess> MakeColBalanceProcess(const TColBalanceParams& params,
                                                     const TImageFacts& facts);

// The whole command over an image's colour planes (PlaneRun.h): false, the planes unchanged,
// when cancelled or out of memory.
bool RunColBalance(const TColBalanceParams& params, const TImageFacts& facts, TPlanes planes,
                   const TProgress& progress);

using TColBalancePreviewThread = TPreviewThreadOf<TColBalanceParams, MakeColBalanceProcess>;
using TColBalanceThread = TWorkerThreadOf<TColBalanceParams, MakeColBalanceProcess>;
using TColBalanceSession = TAdjustSessionOf<TColBalanceParams, MakeColBalanceProcess>;

// Message base of the Color Balance dialog.
constexpr int ColBalanceMessageBase = 0x33;

} // namespace qv
