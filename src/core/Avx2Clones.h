#pragma once
// QV_AVX2_CLONES: a function built twice, for AVX2 and for the baseline, the loader choosing one
// for the processor (the results are the same bits either way).
// - ThreadSanitizer's runtime is not started yet when the loader chooses, and its instrumented
//   chooser crashes there: a ThreadSanitizer build keeps the baseline alone.
// - Clang builds these files for AVX2 alone (see src/CMakeLists.txt): no second copy.
#if defined(__clang__)
#define QV_AVX2_CLONES
#elif defined(__SANITIZE_THREAD__)
#define QV_AVX2_CLONES
#else
#define QV_AVX2_CLONES __attribute__((target_clones("avx2", "default")))
#endif
