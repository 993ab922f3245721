#pragma once
// What the processor offers beyond the baseline, for the kernels chosen at run time.

namespace qv {

inline bool CpuHasAvx2() {
#if defined(__x86_64__)
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

inline bool CpuHasAvx512F() {
#if defined(__x86_64__)
    return __builtin_cpu_supports("avx512f");
#else
    return false;
#endif
}

inline bool CpuHasAvx512BW() {
#if defined(__x86_64__)
    return __builtin_cpu_supports("avx512bw");
#else
    return false;
#endif
}

} // namespace qv
