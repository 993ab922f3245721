#include "SpectrumProduct.h"

#include "core/ParallelRows.h"
#include "fourier/FFT.h"

#include <bit>
#include <cstdint>

namespace qv {

namespace {

// True when rounding s to float would be a tie (or s is too small for that test): the double
// sum then may not round as the long double one does.
inline bool NeedsExtended(double s) {
    const auto bits = std::bit_cast<std::uint64_t>(s);
    const auto exponent = static_cast<int>((bits >> 52) & 0x7FF);
    constexpr std::uint64_t Low29 = (std::uint64_t{1} << 29) - 1;
    return (bits & Low29) == (std::uint64_t{1} << 28) || (exponent < 1023 - 125 && s != 0);
}

// p1 + p2 of two exact products, rounded as long double and then as float.
inline float SumOfProducts(float a, float b, float c, float d) {
    const double s = static_cast<double>(a) * b + static_cast<double>(c) * d;
    if (NeedsExtended(s)) [[unlikely]]
        return static_cast<float>(static_cast<long double>(a) * b + static_cast<long double>(c) * d);
    return static_cast<float>(s);
}

} // namespace

std::complex<float> SpectrumProduct(std::complex<float> a, std::complex<float> b, bool conjugate) {
    const float bi = conjugate ? -b.imag() : b.imag();
    return {SumOfProducts(a.real(), b.real(), -a.imag(), bi),
            SumOfProducts(a.real(), bi, a.imag(), b.real())};
}

void MultiplySpectra(const TDataContainer& a, const TDataContainer& b, bool conjugate,
                     TDataContainer& out) {
    const int w = a.Width();
    ParallelRows(a.Height(), w, HardwareThreads(), [&](int first, int last) {
        const std::size_t from = static_cast<std::size_t>(first) * w;
        const std::size_t to = static_cast<std::size_t>(last) * w;
        const std::complex<float>* pa = a.Spectrum();
        const std::complex<float>* pb = b.Spectrum();
        std::complex<float>* po = out.Spectrum();
        if (conjugate)
            for (std::size_t i = from; i < to; ++i)
                po[i] = SpectrumProduct(pa[i], pb[i], true);
        else
            for (std::size_t i = from; i < to; ++i)
                po[i] = SpectrumProduct(pa[i], pb[i], false);
    });
}

bool Convolve(TDataContainer& x, const TDataContainer& psf, bool conjugate,
              const TProgress& progress) {
    if (!ForwardFFT2D(x, progress)) return false;
    MultiplySpectra(x, psf, conjugate, x);
    return InverseFFT2D(x, progress);
}

} // namespace qv
