/*
 * Picks the transform's kernel set at run time. Each set is made once, on first use, and an empty
 * one, recognised by its null ForwardRows, stands for instructions that cannot be used.
 */
#include "FFTKernels.h"

#include "core/CpuFeatures.h"

namespace qv {

const TFFTKernels& BaselineFFTKernels() {
    static const TFFTKernels kernels = detail::MakeBaselineFFTKernels();
    return kernels;
}

const TFFTKernels* Avx2FFTKernels() {
    // The processor is asked first, so the AVX2 maker never runs without AVX2.
    static const TFFTKernels kernels = CpuHasAvx2() ? detail::MakeAvx2FFTKernels() : TFFTKernels{};
    return kernels.ForwardRows ? &kernels : nullptr;
}

const TFFTKernels* Avx512FFTKernels() {
    static const TFFTKernels kernels =
        CpuHasAvx512F() ? detail::MakeAvx512FFTKernels() : TFFTKernels{};
    return kernels.ForwardRows ? &kernels : nullptr;
}

const TFFTKernels& BestFFTKernels() {
    if (const TFFTKernels* avx512 = Avx512FFTKernels()) return *avx512;
    if (const TFFTKernels* avx2 = Avx2FFTKernels()) return *avx2;
    return BaselineFFTKernels();
}

} // namespace qv
