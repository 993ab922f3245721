#pragma once
// Homomorphic Filter: slowly varying illumination evened out, detail kept. Through
// FrequencyFilter.h: the padded samples above 0 replaced by their natural logarithm (samples ≤ 0
// stay as they are), the spectrum multiplied by a first-order Butterworth highpass
// H = 1 / (1 + (D0 / D)^2) at distance D ≠ 0 from the centre and by 1 at D = 0 (extended
// precision, rounded to single), the results taken through the exponential. D0, the strength,
// is in pixels of the padded spectrum.
//
// Grey images filter their plane and then limit it to 0 … DataMax. Colour images filter red,
// green and blue each on its own, or (PerChannel false) their luminance alone with the
// chrominance kept (YUV.h).
#include "adjust/PlaneProcess.h"
#include "core/Progress.h"

namespace qv {

struct THomFilterParams {
    float Strength = 2; // D0, 0.1 … 500
    bool PerChannel = true;
    bool operator==(const THomFilterParams&) const = default;
};

// H at offset (du, dv) from the centre of the spectrum.
float HomFilterGain(const THomFilterParams& params, int du, int dv);

// The whole image, planes in place, as RunFFTFilter (FFTFilter.h).
bool RunHomFilter(const THomFilterParams& params, const TImageFacts& facts, TPlanes planes,
                  const TProgress& progress);

} // namespace qv
