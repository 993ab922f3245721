#include "SpectrumProduct.h"

#include "core/CpuFeatures.h"
#include "core/ParallelRows.h"
#include "fourier/FFT.h"

#include <bit>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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
        return static_cast<float>(static_cast<long double>(a) * b +
                                  static_cast<long double>(c) * d);
    return static_cast<float>(s);
}

} // namespace

std::complex<float> SpectrumProduct(std::complex<float> a, std::complex<float> b, bool conjugate) {
    const float bi = conjugate ? -b.imag() : b.imag();
    return {SumOfProducts(a.real(), b.real(), -a.imag(), bi),
            SumOfProducts(a.real(), bi, a.imag(), b.real())};
}

namespace {

#if defined(__x86_64__)
// The parts of two complex products of doubles (re, im, re, im): re·re - im·im in the even
// places, re·im + im·re in the odd ones, each sum rounded once.
__attribute__((target("avx2"))) inline __m256d ProductParts(__m256d a, __m256d b) {
    const __m256d re = _mm256_permute_pd(a, 0b0000);
    const __m256d im = _mm256_permute_pd(a, 0b1111);
    const __m256d swapped = _mm256_permute_pd(b, 0b0101);
    return _mm256_addsub_pd(_mm256_mul_pd(re, b), _mm256_mul_pd(im, swapped));
}

// Where NeedsExtended holds, as a mask.
__attribute__((target("avx2"))) inline __m256i ExtendedMask(__m256d s) {
    const __m256i low =
        _mm256_and_si256(_mm256_castpd_si256(s), _mm256_set1_epi64x((std::int64_t{1} << 29) - 1));
    const __m256i tie = _mm256_cmpeq_epi64(low, _mm256_set1_epi64x(std::int64_t{1} << 28));
    const __m256d size = _mm256_andnot_pd(_mm256_set1_pd(-0.0), s);
    const __m256d tiny = _mm256_and_pd(_mm256_cmp_pd(size, _mm256_set1_pd(0x1p-125), _CMP_LT_OQ),
                                       _mm256_cmp_pd(s, _mm256_setzero_pd(), _CMP_NEQ_OQ));
    return _mm256_or_si256(tie, _mm256_castpd_si256(tiny));
}

// Four products at a time; a group with a part that needs extended precision goes through the
// scalar product. Returns the count done. out may be a.
__attribute__((target("avx2"))) std::size_t MultiplyAvx2(const std::complex<float>* a,
                                                         const std::complex<float>* b,
                                                         std::complex<float>* out,
                                                         std::size_t count, bool conjugate) {
    const __m256d flip = conjugate ? _mm256_set_pd(-0.0, 0.0, -0.0, 0.0) : _mm256_setzero_pd();
    const auto* fa = reinterpret_cast<const float*>(a);
    const auto* fb = reinterpret_cast<const float*>(b);
    auto* fo = reinterpret_cast<float*>(out);
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m256 va = _mm256_loadu_ps(fa + 2 * i), vb = _mm256_loadu_ps(fb + 2 * i);
        const __m256d a0 = _mm256_cvtps_pd(_mm256_castps256_ps128(va));
        const __m256d a1 = _mm256_cvtps_pd(_mm256_extractf128_ps(va, 1));
        const __m256d b0 = _mm256_xor_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(vb)), flip);
        const __m256d b1 = _mm256_xor_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(vb, 1)), flip);
        const __m256d p0 = ProductParts(a0, b0), p1 = ProductParts(a1, b1);
        const __m256i check = _mm256_or_si256(ExtendedMask(p0), ExtendedMask(p1));
        if (!_mm256_testz_si256(check, check)) [[unlikely]] {
            for (std::size_t k = i; k < i + 4; ++k)
                out[k] = SpectrumProduct(a[k], b[k], conjugate);
            continue;
        }
        _mm256_storeu_ps(fo + 2 * i, _mm256_set_m128(_mm256_cvtpd_ps(p1), _mm256_cvtpd_ps(p0)));
    }
    return i;
}
#endif

} // namespace

void MultiplySpectra(const TDataContainer& a, const TDataContainer& b, bool conjugate,
                     TDataContainer& out) {
    const int w = a.Width();
    ParallelRows(a.Height(), w, HardwareThreads(), [&](int first, int last) {
        std::size_t from = static_cast<std::size_t>(first) * w;
        const std::size_t to = static_cast<std::size_t>(last) * w;
        const std::complex<float>* pa = a.Spectrum();
        const std::complex<float>* pb = b.Spectrum();
        std::complex<float>* po = out.Spectrum();
#if defined(__x86_64__)
        static const bool avx2 = CpuHasAvx2();
        if (avx2) from += MultiplyAvx2(pa + from, pb + from, po + from, to - from, conjugate);
#endif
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
