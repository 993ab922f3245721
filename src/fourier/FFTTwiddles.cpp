#include "FFTTwiddles.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace qv {

namespace {

// cos(π/L) and sin(π/L) as the nearest single-precision values. For L = 1 and 2 they are the
// exact 0 and ±1 (a library cosine of π/2 gives a tiny non-zero value instead).
TFFTComplex HalfTurnOver(int halfSize, TFFTDirection direction) {
    const float sign = direction == TFFTDirection::Forward ? -1.0f : 1.0f;
    if (halfSize == 1) return {-1.0f, 0.0f};
    if (halfSize == 2) return {0.0f, sign};
    const long double angle = std::numbers::pi_v<long double> / halfSize;
    return {static_cast<float>(std::cos(angle)), sign * static_cast<float>(std::sin(angle))};
}

struct TTwiddleStore {
    TFFTTwiddles Twiddles;
    std::vector<float> Re, Im;

    explicit TTwiddleStore(TFFTDirection direction) : Re(FFTMaxLength - 1), Im(FFTMaxLength - 1) {
        for (int s = 0; s < FFTTableStages; ++s) {
            const TFFTComplex w = HalfTurnOver(1 << s, direction);
            Twiddles.Table[s] = w;
            TFFTComplex u{1.0f, 0.0f};
            for (int j = 0; j < (1 << s); ++j) {
                Re[TFFTTwiddles::Offset(s) + j] = u.Re;
                Im[TFFTTwiddles::Offset(s) + j] = u.Im;
                u = Multiply(u, w);
            }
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
