#pragma once
// The unsharp mask as a processing command: its set-up (Prepare) computes the blur of the grey
// plane or of the colour image's luminance; its rows, in place, convert a colour row to Y, U, V,
// sharpen Y and convert back.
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
