#pragma once
// The two-dimensional discrete Fourier transform of a working plane: radix 2, decimation in time,
// in place, single precision, all rows and then all columns, as every frequency-domain command
// uses it.
//
// Conventions: sides are powers of two from 1 to FFTMaxSide (IsFFTSide); the forward transform is
// not normalised, F(u, v) = Σ f(x, y) e^(-2πi (ux/W + vy/H)); the inverse scales by 1/W after its
// row pass and 1/H after its column pass. The zero frequency is at (0, 0) and frequencies wrap
// (column u stands for u - W from W/2 on); nothing is shifted. A caller that wants the zero
// frequency at (W/2, H/2) multiplies the samples by (-1)^(x+y) before and after.
//
// Every result is exactly, bit for bit, that of the one-dimensional FFT1D below applied to each
// row and then each column: the fast paths only run many independent transforms at once.
//
// The routines return false, with the planes partly transformed, when the side is not a power of
// two up to FFTMaxSide, when the work buffers cannot be had or when progress says to stop.
#include "FFTTwiddles.h"
#include "core/DataContainer.h"
#include "core/Progress.h"

#include <complex>

namespace qv {

// Twice the 4096 of the original engine: camera frames of 6000 x 4000 and more need 8192 x 4096
// planes, and the twiddle table covers 16384.
constexpr int FFTMaxSide = FFTMaxLength;

bool IsFFTSide(int side);

// Data into Spectrum; Data is unchanged. Progress counts the blocks of rows and columns.
bool ForwardFFT2D(TDataContainer& plane, const TProgress& progress = TProgress());
// Spectrum back into Data (the real parts; the imaginary parts are dropped). Spectrum is left
// holding the rows transformed back and the columns not, so a caller that needs the spectrum
// again keeps its own copy.
bool InverseFFT2D(TDataContainer& plane, const TProgress& progress = TProgress());

// The transform of a[0 … n - 1] in place, n = 2^stages (stages 0 … FFTTableStages): bit-reversal
// permutation, then the butterflies of each stage with the factors of FFTTwiddles.h, t = u·a[k+L],
// a[k+L] = a[k] - t, a[k] = a[k] + t; the inverse then scales by 1/n.
void FFT1D(TFFTDirection direction, int stages, std::complex<float>* a);

} // namespace qv
