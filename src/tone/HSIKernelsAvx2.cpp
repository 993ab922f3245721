// The hue/saturation/lightness row for processors with AVX2: four pixels a step. Compiled for it
// here only and chosen at run time; the kernel is this file's own (anonymous namespace).
#include "HSIKernels.h"

#if defined(__x86_64__)
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace qv {
namespace {
#include "HSIKernels.inl"
} // namespace

THSIRow detail::Avx2HSIKernel() {
    return &THSIKernel<TDouble4>::Row;
}

} // namespace qv

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#else

qv::THSIRow qv::detail::Avx2HSIKernel() {
    return nullptr;
}

#endif
