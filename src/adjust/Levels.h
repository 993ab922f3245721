#pragma once
// Levels: the input range InMin..InMax is mapped linearly onto the output range OutMin..OutMax,
// m(v) = OutMin + (OutMax - OutMin) x (v - InMin) / (InMax - InMin).
//
// Colour: the chosen channels (Channel 0 all, 1 red, 2 green, 3 blue) go through a table of the
// rounded sample, L[i] = m(i) within 0..top; every channel ends within 0..top, so a sample below
// the input black point may fall below the output black point. Grey: every result lies within
// OutMin..OutMax (raised to OutMin first, then lowered to OutMax, so OutMin above OutMax gives
// OutMax everywhere); 16-bit samples go through the table, float samples are mapped directly.
// The grey preview stretches OutMin..OutMax over black to white.
//
// Equal input points or equal output points call for no change: there is no process then.
#include "AdjustSession.h"

#include <cstdint>

namespace qv {

struct TLevelsParams {
    float InMin = 0;
    float InMax = 255;
    float OutMin = 0;
    float OutMax = 255;
    std::uint8_t Channel = 0; // index of cmbChannel: RGB, Red, Green, Blue
    bool operator==(const TLevelsParams&) const = default;
};

// The dialog's parameters as it opens: both ranges the image's whole range, 0 (or the data minimum
// when above it) to the data maximum for grey, the kind's channel range for colour; all channels.
TLevelsParams LevelsDefaults(const TImageFacts& facts);

// Null when the parameters change nothing.
std::unique_ptr<TPlaneProcess> MakeLevelsProcess(const TLevelsParams& params,
                                                 const TImageFacts& facts);

// The whole command over an image's planes (see CommandRun.h).
bool RunLevels(const TLevelsParams& params, const TImageFacts& facts, TPlanes planes,
               const TProgress& progress);

using TLevelsPreviewThread = TPreviewThreadOf<TLevelsParams, MakeLevelsProcess>;
using TLevelsThread = TWorkerThreadOf<TLevelsParams, MakeLevelsProcess>;
using TLevelsSession = TAdjustSessionOf<TLevelsParams, MakeLevelsProcess>;

// Message base of the Levels dialog.
constexpr int LevelsMessageBase = 0x22;
// The worker's percentage counts the index of the row just done, not the rows done.
constexpr TProgressRule LevelsProgressRule = TProgressRule::RowIndex;

} // namespace qv
