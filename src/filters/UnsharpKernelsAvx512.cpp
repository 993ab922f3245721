// The colour row of the unsharp mask for processors with AVX-512 F, compiled for it here only and
// chosen at run time; everything under the target switch is this file's own.
#include "UnsharpKernels.h"
#include "core/TargetRegion.h"
#include "core/CpuFeatures.h"

#include <cstddef>

#if defined(__x86_64__)
#include <immintrin.h>

QV_TARGET_BEGIN("avx512f")

#include "core/PreciseLanes512.h"
#include "core/RgbLanes512.h"

namespace qv {

namespace {

using lanes512::TPixels8;

// The coefficients exactly as the portable conversions take them: extended values rounded to
// double.
const double Yr = static_cast<double>(0.299L), Yg = static_cast<double>(0.587L),
             Yb = static_cast<double>(0.114L);
const double Ur = static_cast<double>(-0.147L), Ug = static_cast<double>(-0.289L),
             Ub = static_cast<double>(0.436L);
const double Vr = static_cast<double>(0.615L), Vg = static_cast<double>(-0.515L),
             Vb = static_cast<double>(-0.100L);
const double RV = static_cast<double>(1.14L), GY = static_cast<double>(1.0L),
             GU = static_cast<double>(-0.395L), GV = static_cast<double>(-0.581L),
             BU = static_cast<double>(2.032L);

__m512d Splat(double x) {
    return _mm512_set1_pd(x);
}

// a x + b y + c z, in that order.
__m512d Combine(double a, double b, double c, __m512d x, __m512d y, __m512d z) {
    return _mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(Splat(a), x), _mm512_mul_pd(Splat(b), y)),
                         _mm512_mul_pd(Splat(c), z));
}

// x + b y.
__m512d Add(__m512d x, double b, __m512d y) {
    return _mm512_add_pd(x, _mm512_mul_pd(Splat(b), y));
}

// The margin test on eight lanes: true when every lane settles.
bool Settle(__m512d d, __m256& out) {
    return lanes512::Settled(d, out) == lanes512::AllLanes;
}

__m512d Wide(__m256 f) {
    return _mm512_cvtps_pd(f);
}

// The sharpened value a - b: straight to float when the products are exact and so is the
// difference (SharpenProductsExact), else through the margin test.
bool Sharpened(__m512d a, __m512d b, bool exactProducts, __m256& out) {
    const __m512d d = _mm512_sub_pd(a, b);
    if (exactProducts && lanes512::ExactDifference(a, b, d)) {
        out = _mm512_cvtpd_ps(d);
        return true;
    }
    return Settle(d, out);
}

// Below 0 (NaN too) to 0, above top to top.
__m256 Held(__m256 v, __m256 top) {
    v = _mm256_blendv_ps(_mm256_setzero_ps(), v, _mm256_cmp_ps(v, _mm256_setzero_ps(), _CMP_GE_OQ));
    return _mm256_blendv_ps(v, top, _mm256_cmp_ps(v, top, _CMP_GT_OQ));
}

// Eight pixels through Y, U, V, the sharpening and back, held to 0 … top; false, with nothing
// written, when some result does not settle.
bool Group(__m512d k, __m512d k1, bool exactProducts, __m256 top, const float* in,
           const float* blur, float* out) {
    const TPixels8 rgb(in);
    const __m512d r = Wide(rgb.C[0]), g = Wide(rgb.C[1]), b = Wide(rgb.C[2]);
    __m256 y, u, v;
    if (!(Settle(Combine(Yr, Yg, Yb, r, g, b), y) && Settle(Combine(Ur, Ug, Ub, r, g, b), u) &&
          Settle(Combine(Vr, Vg, Vb, r, g, b), v)))
        return false;
    __m256 sharp;
    if (!Sharpened(_mm512_mul_pd(k, Wide(y)), _mm512_mul_pd(k1, Wide(_mm256_loadu_ps(blur))),
                   exactProducts, sharp))
        return false;
    const __m512d ys = Wide(sharp), ud = Wide(u), vd = Wide(v);
    __m256 ro, go, bo;
    if (!(Settle(Add(ys, RV, vd), ro) && Settle(Combine(GY, GU, GV, ys, ud, vd), go) &&
          Settle(Add(ys, BU, ud), bo)))
        return false;
    TPixels8::Store(Held(ro, top), Held(go, top), Held(bo, top), out);
    return true;
}

void Row(float k, float top, const float* in, const float* blur, float* rgb, int width,
         TColourSharpenRow exact) {
    const __m512d kd = Splat(k), k1 = Splat(static_cast<double>(k) - 1);
    const __m256 topv = _mm256_set1_ps(top);
    const bool exactProducts = SharpenProductsExact(k);
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const std::size_t at = static_cast<std::size_t>(x) * 3;
        if (!Group(kd, k1, exactProducts, topv, in + at, blur + x, rgb + at))
            exact(k, top, in + at, blur + x, rgb + at, 8);
    }
    if (x < width) {
        const std::size_t at = static_cast<std::size_t>(x) * 3;
        exact(k, top, in + at, blur + x, rgb + at, width - x);
    }
}

void Luminance(const float* pixels, std::size_t count, float* y, TLuminanceRow exact) {
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const TPixels8 rgb(pixels + 3 * i);
        __m256 f;
        if (Settle(Combine(Yr, Yg, Yb, Wide(rgb.C[0]), Wide(rgb.C[1]), Wide(rgb.C[2])), f))
            _mm256_storeu_ps(y + i, f);
        else
            exact(pixels + 3 * i, 8, y + i);
    }
    if (i < count) exact(pixels + 3 * i, count - i, y + i);
}

} // namespace

TColourSharpenKernel detail::Avx512ColourSharpenKernel() {
    return &Row;
}

TLuminanceKernel detail::Avx512LuminanceKernel() {
    return &Luminance;
}

} // namespace qv

QV_TARGET_END

#else

qv::TColourSharpenKernel qv::detail::Avx512ColourSharpenKernel() {
    return nullptr;
}

qv::TLuminanceKernel qv::detail::Avx512LuminanceKernel() {
    return nullptr;
}

#endif

qv::TColourSharpenKernel qv::Avx512ColourSharpenKernel() {
    return qv::CpuHasAvx512F() ? qv::detail::Avx512ColourSharpenKernel() : nullptr;
}

qv::TLuminanceKernel qv::Avx512LuminanceKernel() {
    return qv::CpuHasAvx512F() ? qv::detail::Avx512LuminanceKernel() : nullptr;
}
