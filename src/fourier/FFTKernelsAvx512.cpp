// The transform's kernels for processors with AVX-512 F: sixteen lanes, compiled for it here only
// and chosen at run time. Everything under the target switch is this file's own (anonymous
// namespace), so none of its AVX-512 code can stand in for a baseline function of the same name.
#include "FFTKernels.h"
#include "core/TargetRegion.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

#if defined(__x86_64__)

QV_TARGET_BEGIN("avx512f")

namespace qv {

namespace {

struct TLanes16 {
    static constexpr int Lanes = 16;
    using V = float __attribute__((vector_size(64)));
};

#include "FFTKernels.inl"

TFFTKernels MakeAvx512() {
    return MakeKernels<TLanes16>("AVX-512, 16 lanes");
}

} // namespace

} // namespace qv

QV_TARGET_END

namespace qv {

// Only called once the processor is known to have AVX-512 F.
TFFTKernels detail::MakeAvx512FFTKernels() {
    return MakeAvx512();
}

} // namespace qv

#else

namespace qv {

TFFTKernels detail::MakeAvx512FFTKernels() {
    return {};
}

} // namespace qv

#endif
