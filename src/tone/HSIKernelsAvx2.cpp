// The hue/saturation/lightness row for processors with AVX2: four pixels a step. Compiled for it
// here only and chosen at run time; the kernel is this file's own (anonymous namespace).
#include "HSIKernels.h"
#include "core/TargetRegion.h"

#if defined(__x86_64__)
QV_TARGET_BEGIN("avx2")

namespace qv {
namespace {
#include "HSIKernels.inl"
} // namespace

THSIRow detail::Avx2HSIKernel() {
    return &THSIKernel<TDouble4>::Row;
}

} // namespace qv

QV_TARGET_END

#else

qv::THSIRow qv::detail::Avx2HSIKernel() {
    return nullptr;
}

#endif
