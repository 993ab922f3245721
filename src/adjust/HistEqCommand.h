#pragma once
// Histogram equalisation as a processing command: its table is the set-up, read from the pixels
// once and shared by the preview and the worker; rows then map every sample through it.
#include "AdjustSession.h"
#include "HistEq.h"

namespace qv {

std::unique_ptr<TPlaneProcess> MakeHistEqProcess(const THistEqParams& params,
                                                 const TImageFacts& facts);

using THistEqPreviewThread = TPreviewThreadOf<THistEqParams, MakeHistEqProcess>;
using THistEqThread = TWorkerThreadOf<THistEqParams, MakeHistEqProcess>;
using THistEqSession = TAdjustSessionOf<THistEqParams, MakeHistEqProcess>;

constexpr int HistEqMessageBase = 0x45;

} // namespace qv
