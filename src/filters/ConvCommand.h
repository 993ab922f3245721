#pragma once
// The convolution filters (built-in and custom) as a processing command: a neighbourhood whose
// rows are computed in bands over edge-padded copies of the input rows.
#include "ConvFilter.h"
#include "adjust/AdjustSession.h"

namespace qv {

std::unique_ptr<TPlaneProcess> MakeConvolutionProcess(const TConvolutionParams& params,
                                                      const TImageFacts& facts);

using TConvFilterPreviewThread = TPreviewThreadOf<TConvolutionParams, MakeConvolutionProcess>;
using TConvFilterThread = TWorkerThreadOf<TConvolutionParams, MakeConvolutionProcess>;
using TConvFilterSession = TAdjustSessionOf<TConvolutionParams, MakeConvolutionProcess>;
using TCustomFilterPreviewThread = TConvFilterPreviewThread;
using TCustomFilterThread = TConvFilterThread;
using TCustomFilterSession = TConvFilterSession;

constexpr int ConvFilterMessageBase = 0x11;
constexpr int CustomFilterMessageBase = 0x2F;

// One output row of weighted sums over five padded rows (TPaddedRows): samples floats (width x
// channels) into out, each sum divided by divisor.
void WeightedRow(const TKernel& kernel, float divisor, const float* const rows[5], int channels,
                 int samples, float* out);

} // namespace qv
