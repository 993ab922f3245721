#pragma once
// FFT Filter: the image filtered in the frequency domain (FrequencyFilter.h) by an ideal or
// Butterworth lowpass or highpass, the highpass forms with a high-frequency emphasis e added to
// their response. With the cutoff D0 = 100 - strength, in pixels of the padded spectrum, and D
// the distance from its centre rounded to single precision:
//   ideal lowpass        H = 1 for D ≤ D0, else 0
//   Butterworth lowpass  H = 1 / (1 + (D / D0)^(2n))
//   ideal highpass       H = e + 1 for D > D0, else e
//   Butterworth highpass H = e + 1 / (1 + (D0 / D)^(2n)), and e at D = 0
// each computed in extended precision and rounded to single. Each result sample is limited to
// the largest sample of its plane (at least 0); there is no lower limit.
//
// Grey images filter their plane; colour images with a highpass filter their luminance (the
// chrominance kept, YUV.h), with a lowpass each of red, green and blue in turn. The Butterworth
// lowpass at strength 100 (D0 = 0) divides by zero: the run then leaves the image unchanged.
#include "adjust/PlaneProcess.h"
#include "core/Progress.h"

namespace qv {

enum TFFTFilterKind : int {
    IdealLowpass = 0,
    IdealHighpass = 1,
    ButterworthLowpass = 2,
    ButterworthHighpass = 3,
};

struct TFFTFilterParams {
    int Kind = ButterworthHighpass;
    float Strength = 10; // 0.1 … 100
    float Emphasis = 1;  // up to 1
    int Order = 1;       // n, 1 … 20
    bool operator==(const TFFTFilterParams&) const = default;
};

float FFTFilterCutoff(const TFFTFilterParams& params);
// H at offset (du, dv) from the centre of the spectrum.
float FFTFilterGain(const TFFTFilterParams& params, int du, int dv);

// The whole image, planes in place; exactly one of grey and colour given, by the facts' kind.
// False, the planes unchanged, when the image is beyond the transform or the memory cannot be
// had; false, the planes partly filtered, when cancelled.
bool RunFFTFilter(const TFFTFilterParams& params, const TImageFacts& facts, TPlanes planes,
                  const TProgress& progress);

} // namespace qv
