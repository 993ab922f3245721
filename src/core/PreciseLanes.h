#pragma once
// ExtendedToFloat (Precise.h) four values at a time: the double results of four lanes, each
// taken as a float when its margin either side rounds to that same float. A group in which some
// lane is not so settled goes back to the one-value routine, which decides it in extended
// precision; so a group gives exactly what four single calls give.
//
// The helpers pass vectors by value and are inlined into their callers, which are built once per
// instruction set (target_clones) and take that set.
#include <cstdint>
#include <cstring>

namespace qv::lanes {

using TDoubles = double __attribute__((vector_size(32)));
using TFloats = float __attribute__((vector_size(16)));
using TBits = std::int64_t __attribute__((vector_size(32)));

#define QV_LANES_INLINE inline __attribute__((always_inline))
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

// Channel c of four pixels of three floats, as doubles.
QV_LANES_INLINE TDoubles Channel(const float* p, int c) {
    return TDoubles{p[c], p[3 + c], p[6 + c], p[9 + c]};
}

// Four consecutive floats as doubles.
QV_LANES_INLINE TDoubles Doubles(const float* p) {
    return TDoubles{p[0], p[1], p[2], p[3]};
}

// True, with the floats in out, when every lane's d - margin and d + margin round alike (the
// margin |d| x 1e-12 of ExtendedToFloat; NaN lanes are never settled).
QV_LANES_INLINE bool Settled(TDoubles d, TFloats& out) {
    const TBits magnitude = reinterpret_cast<TBits>(d) & 0x7FFFFFFFFFFFFFFF;
    const TDoubles margin = reinterpret_cast<TDoubles>(magnitude) * 1e-12;
    const TFloats low = __builtin_convertvector(d - margin, TFloats);
    const TFloats high = __builtin_convertvector(d + margin, TFloats);
    out = low;
    const auto same = low == high;
    return (same[0] & same[1] & same[2] & same[3]) != 0;
}

// True when d = a - b came out of double arithmetic without a rounding error in any lane (the
// two-sum's error is 0): then d is the exact difference.
QV_LANES_INLINE bool ExactDifference(TDoubles a, TDoubles b, TDoubles d) {
    const TDoubles back = d - a;
    const TDoubles error = (a - (d - back)) + (-b - back);
    const auto zero = error == 0;
    return (zero[0] & zero[1] & zero[2] & zero[3]) != 0;
}

#pragma GCC diagnostic pop

} // namespace qv::lanes
