#pragma once
// Hue, saturation and lightness of a colour image. Each pixel, with A the kind's top (255 or
// 65535), goes to HLS (Hls.h) from R / A, G / A, B / A; the saturation change (percent of the
// full scale) is added, the hue shift (degrees) added and wrapped once, grey pixels keep no
// saturation; s and l are kept within 0 … 1 and the pixel goes back, times A. A lightness change
// Ls then blends toward white (Ls > 0) or black (Ls < 0) by |Ls| percent, with v = A |Ls| / 100
// in single precision: c := (c (A - v) + A v) / A, or c (A - v) / A. Each channel ends within
// 0 … A (NaN to 0). Grey images are not changed.
#include "adjust/AdjustSession.h"

namespace qv {

struct THSIParams {
    float Hue = 0;        // degrees, -180 … 180
    float Saturation = 0; // percent, -100 … 100
    float Lightness = 0;  // percent, -100 … 100
    bool operator==(const THSIParams&) const = default;
};

// The adjusted pixel for channels r, g, b within 0 … top, one at a time (the rows run several
// pixels a step through HSIKernels.h, with the same results).
void AdjustHSI(const THSIParams& params, float top, const float* rgb, float* out);
struct THSIConstants;
THSIConstants HSIConstants(const THSIParams& params, float top);

std::unique_ptr<TPlaneProcess> MakeHSIProcess(const THSIParams& params, const TImageFacts& facts);

// The whole command over an image's colour planes (PlaneRun.h): false, the planes unchanged,
// when cancelled or out of memory.
bool RunHSI(const THSIParams& params, const TImageFacts& facts, TPlanes planes,
            const TProgress& progress);

using THSIPreviewThread = TPreviewThreadOf<THSIParams, MakeHSIProcess>;
using THSIThread = TWorkerThreadOf<THSIParams, MakeHSIProcess>;
using THSISession = TAdjustSessionOf<THSIParams, MakeHSIProcess>;

// Message base of the Hue, Saturation and Lightness dialog.
constexpr int HSIMessageBase = 0x28;

} // namespace qv
