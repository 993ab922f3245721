#pragma once
// Extended-precision results at double-precision speed. A value that ends up in single precision
// is first computed in double; only when that double lies so close to a rounding boundary of
// float that the extended computation might round the other way is it computed again in
// long double. The result is the float the extended computation gives.
#include "Rounding.h"

#include <cmath>

namespace qv {

template <class TDouble, class TExtended>
float ExtendedToFloat(TDouble inDouble, TExtended inExtended) {
    const double d = inDouble();
    // The double result is within far less than 1e-12 (relative) of the extended one.
    const double margin = std::fabs(d) * 1e-12;
    const float low = static_cast<float>(d - margin);
    const float high = static_cast<float>(d + margin);
    if (low == high) return low;
    return static_cast<float>(inExtended());
}

// A display byte: the extended computation's result clamped to 0 … 255 (NaN to 0) and rounded,
// ties to even. Computed in double unless that lies so close to a half that the extended result
// might round the other way (the clamps sit on whole numbers, where both round alike).
template <class TDouble, class TExtended>
unsigned char ExtendedToByte(TDouble inDouble, TExtended inExtended) {
    const double d = inDouble();
    if (!(d >= 0)) return 0;
    if (d > 255) return 255;
    if (std::fabs(d - std::floor(d) - 0.5) > 1e-9) return static_cast<unsigned char>(RoundInt(d));
    long double e = inExtended();
    if (!(e >= 0)) e = 0;
    if (e > 255) e = 255;
    return static_cast<unsigned char>(std::nearbyint(e));
}

} // namespace qv
