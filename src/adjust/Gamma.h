#pragma once
// Gamma: out = top x (in / top)^(1/gamma) per colour channel; grey images are also stretched so
// that their darkest sample becomes 0 (the preview shows the result from b = M (m/M)^(1/gamma) to
// M over black to white).
#include "AdjustSession.h"

namespace qv {

struct TGammaParams {
    float Gamma = 1.0f; // trkGamma position / 10
    bool operator==(const TGammaParams&) const = default;
};

std::unique_ptr<TPlaneProcess> MakeGammaProcess(const TGammaParams& params,
                                                const TImageFacts& facts);

// The whole command over an image's planes (see CommandRun.h).
bool RunGamma(const TGammaParams& params, const TImageFacts& facts, TPlanes planes,
              const TProgress& progress);

using TGammaPreviewThread = TPreviewThreadOf<TGammaParams, MakeGammaProcess>;
using TGammaThread = TWorkerThreadOf<TGammaParams, MakeGammaProcess>;
using TGammaSession = TAdjustSessionOf<TGammaParams, MakeGammaProcess>;

// Message base of the Gamma dialog.
constexpr int GammaMessageBase = 0x20;

} // namespace qv
