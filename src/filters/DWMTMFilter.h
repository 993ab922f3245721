#pragma once
// Adaptive DW-MTM filter (double-window modified trimmed mean): each pixel, on each channel,
// becomes the mean of those samples of its 5 x 5 window that lie within k x sigma of the median
// of its 3 x 3 window, edge samples repeated outside the image. k x sigma is formed in extended
// precision, and so are the band's bounds m - k x sigma and m + k x sigma; the samples within
// them are taken as their differences from the median (v - m, single precision), summed in single
// precision in window order (rows top to bottom, each left to right), and the mean is
// m + sum / count. The median is one of them whenever k x sigma >= 0. Summing differences keeps
// the data's levels: a flat patch gives its own value exactly, whatever its level.
//
// Grey means are kept as they are; colour means are held to the kind's channel range.
#include "adjust/PlaneProcess.h"
#include "core/Progress.h"

namespace qv {

struct TDWMTMParams {
    float StdDev = 0;    // sigma, the expected noise standard deviation, at least 0
    float Threshold = 1; // k, the band's half-width in units of sigma, 0 … 10
    bool operator==(const TDWMTMParams&) const = default;
};

bool IsValid(const TDWMTMParams& params);

// The standard deviation's largest choice: half the channel range for colour (128 or 32767), half
// the data maximum for grey.
double DWMTMStdDevTop(const TImageFacts& facts);
// The dialog's parameters as it opens: the standard deviation a quarter of its top rounded (both
// to whole positions of its track bar), the threshold the record's.
TDWMTMParams DWMTMDefaults(const TImageFacts& facts);

// The whole image on the program's threads into a new plane that then takes the given one's
// place. Exactly one of grey and colour, the one of facts' kind. Progress after each row y is
// y of Height. False, the planes unchanged, when cancelled, when memory could not be had or for
// invalid parameters.
bool RunDWMTM(const TDWMTMParams& params, const TImageFacts& facts, TDataContainer* grey,
              TDataContainerRGB* colour, const TProgress& progress);

} // namespace qv
