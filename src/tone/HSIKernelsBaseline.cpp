// The hue/saturation/lightness row for every processor: two pixels a step (SSE2 on x86-64).
#include "HSIKernels.h"
#include "core/CpuFeatures.h"

namespace qv {

namespace {

// The row for vectors of Lanes doubles: the steps of AdjustHSI (HSI.cpp) one for one, with
// both sides of every choice computed and one kept.
typedef double TDouble2 __attribute__((vector_size(16)));

template <class V> struct THSIKernel {
    static constexpr int Lanes = sizeof(V) / sizeof(double);

    static V Splat(double x) {
        V v;
        for (int k = 0; k < Lanes; ++k)
            v[k] = x;
        return v;
    }

    static V HlsValue(V lo, V hi, V hue) {
        hue = hue > 360 ? hue - 360 : hue < 0 ? hue + 360 : hue;
        // The rising and the falling ramp differ only in their multiplicand: one division.
        const V ramp = lo + (hi - lo) * (hue < 60 ? hue : 240 - hue) / 60;
        return hue < 60 ? ramp : hue < 180 ? hi : hue < 240 ? ramp : lo;
    }

    static void Pixels(const THSIConstants& k, const float* in, float* out) {
        const V a = Splat(k.Top);
        const V nan = Splat(__builtin_nan(""));
        const V zero = Splat(0), one = Splat(1);
        V r, g, b;
        for (int i = 0; i < Lanes; ++i) {
            r[i] = in[3 * i];
            g[i] = in[3 * i + 1];
            b[i] = in[3 * i + 2];
        }
        r /= a;
        g /= a;
        b /= a;
        // RgbToHls
        const V gb = g > b ? g : b, gbMin = g < b ? g : b;
        const V mx = r > gb ? r : gb, mn = r < gbMin ? r : gbMin;
        V l = (mx + mn) / 2;
        const auto grey = mx == mn;
        const V delta = mx - mn;
        // The denominator chosen first: one division instead of two, the same quotient.
        V s = delta / (l <= 0.5 ? mx + mn : 2 - mx - mn);
        // One division for the three sectors; adding 0 to the red sector's quotient changes
        // only a -0 into +0, which the hue shift below (an addition) does anyway.
        const auto redMax = r == mx, greenMax = g == mx;
        const V difference = redMax ? g - b : greenMax ? b - r : r - g;
        const V sector = redMax ? zero : greenMax ? Splat(120) : Splat(240);
        V h = 60 * difference / delta + sector;
        h = h < 0 ? h + 360 : h;
        s = grey ? zero : s;
        h = grey ? nan : h;
        // The adjustment
        s += k.SaturationAdd;
        const auto noHue = h != h;
        s = noHue ? zero : s;
        V shifted = h + k.HueShift;
        shifted = shifted < 0 ? shifted + 360 : shifted > 360 ? shifted - 360 : shifted;
        h = noHue ? h : shifted;
        s = s >= 0 ? s : zero;
        s = s > 1 ? one : s;
        h = s == 0 ? nan : h;
        l = l >= 0 ? l : zero;
        l = l > 1 ? one : l;
        // HlsToRgb
        const V m2 = l <= 0.5 ? l * (1 + s) : l + s - l * s;
        const V m1 = 2 * l - m2;
        const auto flat = s == 0;
        V c[3] = {HlsValue(m1, m2, h + 120), HlsValue(m1, m2, h), HlsValue(m1, m2, h - 120)};
        for (V& x : c) {
            x = flat ? l : x;
            x = a * x;
            if (k.Lightness > 0) x = (x * (a - k.Blend) + a * k.Blend) / a;
            if (k.Lightness < 0) x = x * (a - k.Blend) / a;
            x = x >= 0 ? x : zero;
            x = x > a ? a : x;
        }
        for (int i = 0; i < Lanes; ++i)
            for (int ch = 0; ch < 3; ++ch)
                out[3 * i + ch] = static_cast<float>(c[ch][i]);
    }

    static void Row(const THSIConstants& k, const float* in, float* out, int pixels) {
        int x = 0;
        for (; x + Lanes <= pixels; x += Lanes)
            Pixels(k, in + 3 * x, out + 3 * x);
        if (x == pixels) return;
        // The last pixels through a padded block.
        float tailIn[3 * Lanes] = {}, tailOut[3 * Lanes];
        for (int i = 0; i < 3 * (pixels - x); ++i)
            tailIn[i] = in[3 * x + i];
        Pixels(k, tailIn, tailOut);
        for (int i = 0; i < 3 * (pixels - x); ++i)
            out[3 * x + i] = tailOut[i];
    }
};

} // namespace

THSIRow BaselineHSIRow() {
    return &THSIKernel<TDouble2>::Row;
}

THSIRow Avx2HSIRow() {
    return CpuHasAvx2() ? detail::Avx2HSIKernel() : nullptr;
}

THSIRow Avx512HSIRow() {
    return CpuHasAvx512F() ? detail::Avx512HSIKernel() : nullptr;
}

THSIRow BestHSIRow() {
    static const THSIRow best = [] {
        if (THSIRow k = Avx512HSIRow()) return k;
        if (THSIRow k = Avx2HSIRow()) return k;
        return BaselineHSIRow();
    }();
    return best;
}

} // namespace qv
