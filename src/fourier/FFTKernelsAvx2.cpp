// The transform's kernels for processors with AVX2: eight lanes, compiled for it here only and
// chosen at run time. Everything under the target switch is this file's own (anonymous
// namespace), so none of its AVX2 code can stand in for a baseline function of the same name.
#include "FFTKernels.h"
#include "core/TargetRegion.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

#if defined(__x86_64__)

QV_TARGET_BEGIN("avx2")

namespace qv {

namespace {

struct TLanes8 {
    static constexpr int Lanes = 8;
    using V = float __attribute__((vector_size(32)));
};

#include "FFTKernels.inl"

TFFTKernels MakeAvx2() {
    return MakeKernels<TLanes8>("AVX2, 8 lanes");
}

} // namespace

} // namespace qv

QV_TARGET_END

namespace qv {

// Only called once the processor is known to have AVX2.
TFFTKernels detail::MakeAvx2FFTKernels() {
    return MakeAvx2();
}

} // namespace qv

#else

namespace qv {

TFFTKernels detail::MakeAvx2FFTKernels() {
    return {};
}

} // namespace qv

#endif
