#pragma once
// A broken promise of the code under test: named on stderr, then a crash that the fuzzer keeps
// as a finding.
#include <cstdio>
#include <cstdlib>

namespace qv::fuzz {

inline void Require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}

} // namespace qv::fuzz
