// The transform's kernels for every processor: four lanes (SSE2 on x86-64, plain vector code
// elsewhere).
#include "FFTKernels.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

namespace qv {

namespace {

struct TLanes4 {
    static constexpr int Lanes = 4;
    using V = float __attribute__((vector_size(16)));
};

#include "FFTKernels.inl"

} // namespace

TFFTKernels detail::MakeBaselineFFTKernels() {
    return MakeKernels<TLanes4>("4 lanes");
}

} // namespace qv
