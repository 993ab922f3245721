#pragma once
// The FFT filter and the homomorphic filter as processing commands: whole-plane computations
// (TShape::WholePlane) whose preview shows grey results stretched from their own range, the
// smallest sample (at least 0) to the largest (at most the image's DataMax), onto black to white.
#include "FFTFilter.h"
#include "HomFilter.h"
#include "adjust/AdjustSession.h"

namespace qv {

std::unique_ptr<TPlaneProcess> MakeFFTFilterProcess(const TFFTFilterParams& params,
                                                    const TImageFacts& facts);
std::unique_ptr<TPlaneProcess> MakeHomFilterProcess(const THomFilterParams& params,
                                                    const TImageFacts& facts);

using TFFTFilterSession = TAdjustSessionOf<TFFTFilterParams, MakeFFTFilterProcess>;
using THomFilterSession = TAdjustSessionOf<THomFilterParams, MakeHomFilterProcess>;

constexpr int FFTFilterMessageBase = 0x3B;
constexpr int HomFilterMessageBase = 0x3D;

// Whether a run over an image of these facts can have its planes: sides within the transform and
// the padded planes' memory (asked for, then given back).
bool FrequencyCommandFits(const TImageFacts& facts);
// Asked before OK starts a worker: false, after a message (an image too large for the transform,
// or not enough memory), when the run cannot be had.
bool FrequencyRunPossible(IAdjustHost& host);

} // namespace qv
