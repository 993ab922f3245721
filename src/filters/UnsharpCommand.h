#pragma once
// The unsharp mask as a processing command: its set-up (Prepare) computes the blur of the grey
// plane or of the luminance, with the colour image's Y, U and V; its rows sharpen and convert
// back.
#include "UnsharpMask.h"
#include "adjust/AdjustSession.h"

namespace qv {

std::unique_ptr<TPlaneProcess> MakeUnsharpProcess(const TUnsharpParams& params,
                                                  const TImageFacts& facts);

using TUnsharpPreviewThread = TPreviewThreadOf<TUnsharpParams, MakeUnsharpProcess>;
using TUnsharpThread = TWorkerThreadOf<TUnsharpParams, MakeUnsharpProcess>;
using TUnsharpSession = TAdjustSessionOf<TUnsharpParams, MakeUnsharpProcess>;

constexpr int UnsharpMessageBase = 0x15;

} // namespace qv
