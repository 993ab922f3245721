#pragma once
// The median and mean filter as a processing command: a neighbourhood whose rows are computed in
// bands, so that the window slides over each band instead of starting anew at every row.
#include "MedianFilter.h"
#include "adjust/AdjustSession.h"

namespace qv {

std::unique_ptr<TPlaneProcess> MakeMedianProcess(const TMedianParams& params,
                                                 const TImageFacts& facts);

using TMedianPreviewThread = TPreviewThreadOf<TMedianParams, MakeMedianProcess>;
using TMedianThread = TWorkerThreadOf<TMedianParams, MakeMedianProcess>;
using TMedianSession = TAdjustSessionOf<TMedianParams, MakeMedianProcess>;

constexpr int MedianMessageBase = 0x2B;

} // namespace qv
