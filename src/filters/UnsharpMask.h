#pragma once
// Unsharp mask: out = k x in - (k - 1) x blur, the blur a box blur of radius r (the mean of the
// (2r + 1)² samples around each pixel, edge samples repeated), k the amount. k = 1 leaves the
// image as it is, k = 0 gives the blur. Colour images are sharpened on their luminance only
// (YUV.h, on the raw channel values); grey results are held to the image's data range
// (GreyClamp.h), colour results to the kind's channel range.
//
// The box blur is a horizontal then a vertical pass, each a running sum in single precision:
// the first window's sum formed explicitly left to right (top to bottom), then at each step the
// entering sample added and then the leaving one subtracted, each mean the sum over 2r + 1.
#include "adjust/PlaneProcess.h"
#include "core/Progress.h"

#include <functional>

namespace qv {

struct TUnsharpParams {
    float Radius = 1; // rounded to whole pixels, 1 … 20
    // 0 … 40. The default sharpens mildly: 1 would change nothing and 0 blurs.
    float Amount = 2;
    bool operator==(const TUnsharpParams&) const = default;
};

bool IsValid(const TUnsharpParams& params);

// The box blur of a width x height image streamed down it a band of rows at a time, on the
// program's threads, into out (width x height floats) with no plane of its own between the
// passes. source(y, scratch) gives row y's samples (the first, the others at every step-th
// float), the pointer or scratch (width floats) filled; it is called once per row, before the
// first blurred row that needs it, never before the rows above it are blurred. Progress counts
// the blurred rows. False when cancelled or when memory could not be had.
using TBlurSource = std::function<const float*(int y, float* scratch)>;
bool StreamBoxBlur(int width, int height, int radius, int step, const TBlurSource& source,
                   float* out, const TProgress& progress);

// The whole image on the program's threads: the blur (first half of progress), then the
// sharpened rows. Exactly one of grey and colour, the one of facts' kind. False, the planes
// unchanged, when cancelled, when memory could not be had or for invalid parameters.
bool RunUnsharpMask(const TUnsharpParams& params, const TImageFacts& facts, TDataContainer* grey,
                    TDataContainerRGB* colour, const TProgress& progress);

} // namespace qv
