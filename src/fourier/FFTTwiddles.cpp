#include "FFTTwiddles.h"

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace qv {

namespace {

// cos(πj/L) and sin(πj/L), 0 ≤ j < L, in double precision. The angle is first folded into
// [0, π/4], where cos and sin are most accurate, so 0, ±1 and ±√½ come out exact and factors
// that should be mirror images of each other are.
std::pair<double, double> HalfTurnFraction(int j, int halfSize) {
    // The angle as π·n/d with d = 2L, so that its quarter-turn complement is a whole n too.
    long long n = 2LL * j;
    const long long d = 2LL * halfSize;
    const bool obtuse = 2 * n > d;
    if (obtuse) n = d - n; // θ → π - θ: the cosine changes sign
    const bool steep = 4 * n > d;
    if (steep) n = d / 2 - n; // θ → π/2 - θ: cosine and sine trade places
    const double angle = std::numbers::pi * static_cast<double>(n) / static_cast<double>(d);
    double c = std::cos(angle), s = std::sin(angle);
    if (steep) std::swap(c, s);
    if (obtuse) c = -c;
    return {c, s};
}

struct TTwiddleStore {
    TFFTTwiddles Twiddles;
    std::vector<float> Re, Im;

    explicit TTwiddleStore(TFFTDirection direction) : Re(FFTMaxLength - 1), Im(FFTMaxLength - 1) {
        const double sign = direction == TFFTDirection::Forward ? -1.0 : 1.0;
        for (int s = 0; s < FFTTableStages; ++s)
            for (int j = 0; j < (1 << s); ++j) {
                const auto [c, si] = HalfTurnFraction(j, 1 << s);
                Re[TFFTTwiddles::Offset(s) + j] = static_cast<float>(c);
                // A sine of 0 stays +0, as the product with the sign would not.
                Im[TFFTTwiddles::Offset(s) + j] = si == 0 ? 0.0f : static_cast<float>(sign * si);
            }
        Twiddles.Re = Re.data();
        Twiddles.Im = Im.data();
    }
};

} // namespace

const TFFTTwiddles& FFTTwiddles(TFFTDirection direction) {
    static const TTwiddleStore forward(TFFTDirection::Forward);
    static const TTwiddleStore inverse(TFFTDirection::Inverse);
    return direction == TFFTDirection::Forward ? forward.Twiddles : inverse.Twiddles;
}

} // namespace qv
