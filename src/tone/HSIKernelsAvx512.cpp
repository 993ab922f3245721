// The hue/saturation/lightness row for processors with AVX-512 F: eight pixels a step. Compiled for
// it here only and chosen at run time; the kernel is this file's own (anonymous namespace).
#include "HSIKernels.h"
#include "core/TargetRegion.h"

#if defined(__x86_64__)
QV_TARGET_BEGIN("avx512f")

namespace qv {
namespace {
#include "HSIKernels.inl"
} // namespace

THSIRow detail::Avx512HSIKernel() {
    return &THSIKernel<TDouble8>::Row;
}

} // namespace qv

QV_TARGET_END

#else

qv::THSIRow qv::detail::Avx512HSIKernel() {
    return nullptr;
}

#endif
