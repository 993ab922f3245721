/*
 * Picks the widest set of median kernels the processor can run and tells callers how much scratch
 * a kernel needs. Each set is built once, on first use, in a function-local static, so the
 * references and pointers handed out stay valid between calls.
 */
#include "MedianKernels.h"

#include "SelectionNetwork.h"
#include "core/CpuFeatures.h"

#include <array>

namespace qv {

namespace {

// Indexed by n; unused entries stay 0. For n = 3 the runs of 1 and 2 columns take 3 + 6 = 9 rows.
constexpr std::array<int, 12> ScratchRows = [] {
    std::array<int, 12> rows{};
    for (int n = 3; n <= 11; n += 2)
        rows[n] = network::RowsBefore(network::MakeMedianPlan(n), n);
    return rows;
}();

} // namespace

std::size_t MedianScratchKeys(int n) {
    return static_cast<std::size_t>(ScratchRows[n]) * MedianTileStride(n);
}

const TMedianKernels& BaselineMedianKernels() {
    static const TMedianKernels kernels = detail::MakeBaselineMedianKernels();
    return kernels;
}

const TMedianKernels* Avx2MedianKernels() {
    static const TMedianKernels kernels =
        CpuHasAvx2() ? detail::MakeAvx2MedianKernels() : TMedianKernels{};
    // An empty entry marks a set that cannot be used: the processor lacks AVX2, or the build is
    // not for x86-64.
    return kernels.Row16[3] ? &kernels : nullptr;
}

const TMedianKernels* Avx512MedianKernels() {
    static const TMedianKernels kernels =
        CpuHasAvx512F() && CpuHasAvx512BW() ? detail::MakeAvx512MedianKernels() : TMedianKernels{};
    return kernels.Row16[3] ? &kernels : nullptr;
}

const TMedianKernels& BestMedianKernels() {
    if (const TMedianKernels* avx512 = Avx512MedianKernels()) return *avx512;
    if (const TMedianKernels* avx2 = Avx2MedianKernels()) return *avx2;
    return BaselineMedianKernels();
}

} // namespace qv
