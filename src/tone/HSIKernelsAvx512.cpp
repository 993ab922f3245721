// The hue/saturation/lightness row for processors with AVX-512 F: eight pixels a step. Compiled for
// it here only and chosen at run time; the kernel is this file's own (anonymous namespace).
#include "HSIKernels.h"

#if defined(__x86_64__)
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f")
#endif

namespace qv {
namespace {
#include "HSIKernels.inl"
} // namespace

THSIRow detail::Avx512HSIKernel() {
    return &THSIKernel<TDouble8>::Row;
}

} // namespace qv

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#else

qv::THSIRow qv::detail::Avx512HSIKernel() {
    return nullptr;
}

#endif
