#pragma once
// Products of spectra, the convolutions of the deconvolution methods. Each part of a complex
// product is computed as in extended precision (the two float products exact, their sum rounded
// once to long double) and stored in single precision; the loops reach that result through
// double arithmetic and go to long double only in the rare case where the double sum lies
// exactly halfway between two floats, the one case where the roundings could differ.
#include "core/DataContainer.h"
#include "core/Progress.h"

#include <complex>

namespace qv {

// One product a·b, or a·conj(b), as the loops compute it.
std::complex<float> SpectrumProduct(std::complex<float> a, std::complex<float> b, bool conjugate);

// out's spectrum := a's spectrum · b's (conj(b's) with conjugate), sample by sample. out may be a.
void MultiplySpectra(const TDataContainer& a, const TDataContainer& b, bool conjugate,
                     TDataContainer& out);

// x := F⁻¹(F(x) · F(P)) (blur) or F⁻¹(F(x) · conj(F(P))) (reblur, a correlation), with psf's
// spectrum already transformed. False when the transform stopped (progress's cancel).
bool Convolve(TDataContainer& x, const TDataContainer& psf, bool conjugate,
              const TProgress& progress);

} // namespace qv
