#pragma once
// Eight pixels of three interleaved floats taken apart into one register per channel and put
// back, with AVX-512 F. Include it only inside a region compiled for AVX-512 F (a kernel file's
// target switch), which its inline code takes.
#include <immintrin.h>

namespace qv::lanes512 {

// Channel c of eight pixels of three floats (24 floats from p).
struct TPixels8 {
    __m256 C[3];

    explicit TPixels8(const float* p) {
        const __m512 low = _mm512_loadu_ps(p);
        const __m512 high = _mm512_castps256_ps512(_mm256_loadu_ps(p + 16));
        for (int c = 0; c < 3; ++c) {
            const __m512i index = _mm512_setr_epi32(c, c + 3, c + 6, c + 9, c + 12, c + 15,
                                                    c + 18, c + 21, 0, 0, 0, 0, 0, 0, 0, 0);
            C[c] = _mm512_castps512_ps256(_mm512_permutex2var_ps(low, index, high));
        }
    }

    // The three channels back as 24 floats from p.
    static void Store(__m256 r, __m256 g, __m256 b, float* p) {
        const __m512 rg = _mm512_castpd_ps(
            _mm512_insertf64x4(_mm512_castpd256_pd512(_mm256_castps_pd(r)), _mm256_castps_pd(g), 1));
        const __m512 bb = _mm512_castps256_ps512(b);
        const __m512i first =
            _mm512_setr_epi32(0, 8, 16, 1, 9, 17, 2, 10, 18, 3, 11, 19, 4, 12, 20, 5);
        const __m512i second =
            _mm512_setr_epi32(13, 21, 6, 14, 22, 7, 15, 23, 0, 0, 0, 0, 0, 0, 0, 0);
        _mm512_storeu_ps(p, _mm512_permutex2var_ps(rg, first, bb));
        _mm256_storeu_ps(p + 16, _mm512_castps512_ps256(_mm512_permutex2var_ps(rg, second, bb)));
    }
};

} // namespace qv::lanes512
