#pragma once
// Digital Development Process: y = k x / (x̄ + a) + b for every sample x, where x̄ is the mean of
// the s x s window around it (BoxMean.h; x itself when s is 0), a the mid-level, k the scale and
// b the offset. Faint parts are lifted and bright ones compressed; the blur keeps local contrast.
// Colour channels are developed separately with the same parameters.
//
// y is computed in double precision and kept in single. Colour: y clamped to 0 … the kind's top
// (NaN to 0). Grey, with the data range m … M: y limited to L … D (NaN to L), the developed
// values of m and M in a flat region (D = k M / (M + a) + b, L likewise), then stretched by
// (y − L) D / (D − L) onto 0 … D; the preview shows y from L to D over black to white. An image
// with m = M gives D = L: 0 everywhere, and a black preview. At mid-level 0 a data minimum (or maximum)
// of 0 would develop to 0 / 0: its L (or D) is b instead, so the image does not turn black.
//
// The blur is the set-up (TPlaneProcess::Prepare), computed once per edge size: a process for
// another mid-level takes the blur of the process before it.
#include "AdjustSession.h"

#include <array>
#include <string>

namespace qv {

struct TDDPParams {
    float MidLevel = 0; // a
    float Offset = 0;   // b
    float Scale = 0;    // k
    int EdgeSize = 0;   // s: 0 (no blur), 3, 5 or 7
    bool operator==(const TDDPParams&) const = default;
};

// The blur window of each edge choice: None, Weak, Medium, Strong.
constexpr std::array<int, 4> DDPEdgeSizes{0, 3, 5, 7};

// The mid-level's largest value: 255 or 65535 for colour, the data maximum for grey.
float DDPMidLevelTop(const TImageFacts& facts);
// The dialog's parameters as it opens: mid-level half the top (32767 for 48-bit colour, 128 for
// 24-bit), scale the top, no blur.
TDDPParams DDPDefaults(const TImageFacts& facts);

std::unique_ptr<TPlaneProcess> MakeDDPProcess(const TDDPParams& params, const TImageFacts& facts);

// The whole command over an image's planes (see CommandRun.h): with edges, each strip of rows is
// blurred and developed at once, so no plane of means is made; the results are the same as the
// threads' (the whole blur first). Progress counts row indices of the development.
bool RunDDP(const TDDPParams& params, const TImageFacts& facts, TPlanes planes,
            const TProgress& progress);

// The worker's status text while it blurs: "Calculating Edges... (40%)".
std::string DDPEdgesText(int percent);

using TDDPPreviewThread = TPreviewThreadOf<TDDPParams, MakeDDPProcess>;
using TDDPThread = TWorkerThreadOf<TDDPParams, MakeDDPProcess>;
using TDDPSession = TAdjustSessionOf<TDDPParams, MakeDDPProcess>;

constexpr int DDPMessageBase = 0x49;

} // namespace qv
