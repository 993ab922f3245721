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

#pragma GCC diagnostic pop

} // namespace qv::lanes
