#pragma once
// The inner loops of the 2-D transform: blocks of Lanes rows or Lanes columns transformed at once,
// one transform per vector lane. A block is gathered into a work buffer of n points x Lanes
// lanes, real and imaginary parts apart, each point at its bit-reversed place; the stages run on
// the buffer with every lane's arithmetic exactly that of FFT1D; the results go back to the plane.
//
// Conventions of every kernel: the block's first row (or column) is a multiple of Lanes; sides
// below Lanes fill the missing lanes with zeros, whose results are dropped. The work buffer holds
// Lanes x max(Width, Height) floats in each of Re and Im and is the kernel's own while it runs.
#include "FFTTwiddles.h"

namespace qv {

struct TFFTBlock {
    int Width = 0;
    int Height = 0;
    float* Data = nullptr;
    // Interleaved real and imaginary parts, row-major.
    float* Spectrum = nullptr;
    // Where sample i of a row (column) goes: i with its bits reversed.
    const int* RowOrder = nullptr;
    const int* ColumnOrder = nullptr;
    int RowStages = 0;
    int ColumnStages = 0;
    float* Re = nullptr;
    float* Im = nullptr;
};

// Forward: rows from Data into Spectrum, columns of Spectrum in place. Inverse: rows of Spectrum
// in place (scaled by 1/Width), columns into Data (scaled by 1/Height, real parts only).
using TFFTBlockPass = void (*)(const TFFTBlock& block, int first);

struct TFFTKernels {
    const char* Name = "";
    int Lanes = 0;
    TFFTBlockPass ForwardRows = nullptr;
    TFFTBlockPass ForwardColumns = nullptr;
    TFFTBlockPass InverseRows = nullptr;
    TFFTBlockPass InverseColumns = nullptr;
};

// Four lanes (SSE2 on x86-64, plain vector code elsewhere).
const TFFTKernels& BaselineFFTKernels();
// Null when the processor lacks AVX2 (eight lanes).
const TFFTKernels* Avx2FFTKernels();
// Null when the processor lacks AVX-512 F (sixteen lanes).
const TFFTKernels* Avx512FFTKernels();
// The widest set this processor runs.
const TFFTKernels& BestFFTKernels();

class TDataContainer;
class TProgress;
// ForwardFFT2D or InverseFFT2D (FFT.h) with the given kernels; those use BestFFTKernels().
bool FFT2DWith(const TFFTKernels& kernels, TDataContainer& plane, TFFTDirection direction,
               const TProgress& progress);

namespace detail {
TFFTKernels MakeBaselineFFTKernels();
TFFTKernels MakeAvx2FFTKernels();
TFFTKernels MakeAvx512FFTKernels();
} // namespace detail

} // namespace qv
