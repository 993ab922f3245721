// The hue/saturation/lightness row for every processor: two pixels a step (SSE2 on x86-64).
#include "HSIKernels.h"
#include "core/CpuFeatures.h"

namespace qv {

namespace {
#include "HSIKernels.inl"
} // namespace

THSIRow BaselineHSIRow() {
    return &THSIKernel<TDouble2>::Row;
}

THSIRow Avx2HSIRow() {
    return CpuHasAvx2() ? detail::Avx2HSIKernel() : nullptr;
}

THSIRow Avx512HSIRow() {
    return CpuHasAvx512F() ? detail::Avx512HSIKernel() : nullptr;
}

THSIRow BestHSIRow() {
    static const THSIRow best = [] {
        if (THSIRow k = Avx512HSIRow()) return k;
        if (THSIRow k = Avx2HSIRow()) return k;
        return BaselineHSIRow();
    }();
    return best;
}

} // namespace qv
