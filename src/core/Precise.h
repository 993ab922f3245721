#pragma once
// Extended-precision results at double-precision speed. A value that ends up in single precision
// is first computed in double; only when that double lies so close to a rounding boundary of
// float that the extended computation might round the other way is it computed again in
// long double. The result is the float the extended computation gives.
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

} // namespace qv
