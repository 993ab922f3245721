#pragma once
// The adaptive DW-MTM filter as a processing command: a neighbourhood whose rows are computed in
// bands over edge-padded copies of the input rows, every pixel's median and band first, then the
// 25 samples of each window against its band.
#include "DWMTMFilter.h"
#include "adjust/AdjustSession.h"

namespace qv {

std::unique_ptr<TPlaneProcess> MakeDWMTMProcess(const TDWMTMParams& params,
                                                const TImageFacts& facts);

using TDWMTMPreviewThread = TPreviewThreadOf<TDWMTMParams, MakeDWMTMProcess>;
using TDWMTMThread = TWorkerThreadOf<TDWMTMParams, MakeDWMTMProcess>;
using TDWMTMSession = TAdjustSessionOf<TDWMTMParams, MakeDWMTMProcess>;

constexpr int DWMTMMessageBase = 0x37;

} // namespace qv
