// The hue/saturation/lightness row for one instruction set's lanes, written once over a lane
// type L; included by each instruction set's file inside its target switch, in an anonymous
// namespace, after its L. L gives:
//   V, M, Lanes                 a vector of Lanes doubles (with + - * /) and a mask of its lanes
//   Max(a, b), Min(a, b)        a > b ? a : b and a < b ? a : b, lane by lane
//   Cmp<P>(a, b)                the mask of the comparison with predicate P (_CMP_..._OQ)
//   Blend(m, no, yes), ZeroUnless(m, x), And, Or, AndNot(a, b) = a & ~b, All(m)
//   Load(p, c[3]), Store(c[3], p)   Lanes pixels of three floats taken apart and put back
//
// Mirrors AdjustHSI (HSI.cpp) step by step, branches turned into masks, with one shortcut: of the
// three hues a pixel goes back through (h + 120, h, h - 120), one lies on a ramp of HlsValue and
// the other two on its flat parts, so one ramp value serves the pixel. A group where that does
// not hold (a hue rounded onto a sector's edge, or outside 0 … 360) goes through the baseline row.

enum class TBlend { None, White, Black };

template <class L> struct THSISectors {
    using M = typename L::M;
    M Rising, High, Falling, Ramp; // Ramp: rising or falling

    explicit THSISectors(typename L::V hue) {
        const M below60 = Less(hue, 60), below180 = Less(hue, 180);
        Rising = below60;
        High = L::AndNot(below180, below60);
        Falling = L::AndNot(Less(hue, 240), below180);
        Ramp = L::Or(Rising, Falling);
    }

    static M Less(typename L::V x, double y) { return L::template Cmp<_CMP_LT_OQ>(x, L::Splat(y)); }
};

template <class L, TBlend Blend> struct THSIGroup {
    using V = typename L::V;
    using M = typename L::M;
    using TSectors = THSISectors<L>;

    V A, SaturationAdd, HueShift, TopMinusV, TopTimesV;

    explicit THSIGroup(const THSIConstants& k)
        : A(L::Splat(k.Top)), SaturationAdd(L::Splat(k.SaturationAdd)),
          HueShift(L::Splat(k.HueShift)), TopMinusV(L::Splat(k.Top - k.Blend)),
          TopTimesV(L::Splat(k.Top * k.Blend)) {}

    static V Splat(double x) { return L::Splat(x); }
    template <int P> static M Cmp(V a, double b) { return L::template Cmp<P>(a, Splat(b)); }
    // x >= 0 ? x : 0 (NaN to 0, -0 kept), then x > top ? top : x.
    static V Held(V x, V top) {
        return L::Min(top, L::ZeroUnless(Cmp<_CMP_GE_OQ>(x, 0), x));
    }

    // The group's channels in c, or false when it needs the baseline row.
    bool Compute(const float* in, V c[3]) const {
        L::Load(in, c);
        const V r = c[0] / A, g = c[1] / A, b = c[2] / A;
        // RgbToHls
        const V mx = L::Max(r, L::Max(b, g));
        const V mn = L::Min(r, L::Min(b, g));
        const V sum = mx + mn;
        V l = sum * Splat(0.5);
        const M grey = L::template Cmp<_CMP_EQ_OQ>(mx, mn);
        const V delta = mx - mn;
        V s = delta / L::Blend(Cmp<_CMP_LE_OQ>(l, 0.5), Splat(2) - mx - mn, sum);
        const M redMax = L::template Cmp<_CMP_EQ_OQ>(r, mx);
        const M greenMax = L::template Cmp<_CMP_EQ_OQ>(g, mx);
        const V difference = L::Blend(redMax, L::Blend(greenMax, r - g, b - r), g - b);
        const V quotient = Splat(60) * difference / delta;
        V h = L::Blend(redMax, quotient + L::Blend(greenMax, Splat(240), Splat(120)), quotient);
        h = L::Blend(Cmp<_CMP_LT_OQ>(h, 0), h, h + Splat(360));
        const V nan = Splat(__builtin_nan(""));
        h = L::Blend(grey, h, nan);
        // The adjustment. A grey pixel's saturation goes to 0 with its hue, which is NaN, and
        // stays NaN through the shift.
        s = s + SaturationAdd;
        s = L::ZeroUnless(L::template Cmp<_CMP_ORD_Q>(h, h), s);
        const V shifted = h + HueShift;
        h = L::Blend(Cmp<_CMP_LT_OQ>(shifted, 0), shifted, shifted + Splat(360));
        h = L::Blend(Cmp<_CMP_GT_OQ>(shifted, 360), h, shifted - Splat(360));
        s = Held(s, Splat(1));
        const M flat = Cmp<_CMP_EQ_OQ>(s, 0);
        h = L::Blend(flat, h, nan);
        l = Held(l, Splat(1));
        // HlsToRgb; 2 l is exact, so l + l - m2 is 2 l - m2.
        const V m2 = L::Blend(Cmp<_CMP_LE_OQ>(l, 0.5), l + s - l * s, l * (Splat(1) + s));
        const V m1 = l + l - m2;
        // Within 0 … 360 the first hue only wraps down and the last only up.
        const M inRange = L::And(Cmp<_CMP_GE_OQ>(h, 0), Cmp<_CMP_LE_OQ>(h, 360));
        V hr = h + Splat(120);
        hr = L::Blend(Cmp<_CMP_GT_OQ>(hr, 360), hr, hr - Splat(360));
        V hb = h - Splat(120);
        hb = L::Blend(Cmp<_CMP_LT_OQ>(hb, 0), hb, hb + Splat(360));
        const TSectors sectors[3] = {TSectors(hr), TSectors(h), TSectors(hb)};
        const M rampR = sectors[0].Ramp, rampG = sectors[1].Ramp, rampB = sectors[2].Ramp;
        const M twoRamps =
            L::Or(L::Or(L::And(rampR, rampG), L::And(rampR, rampB)), L::And(rampG, rampB));
        const M oneRamp = L::AndNot(L::Or(L::Or(rampR, rampG), rampB), twoRamps);
        const bool ok = L::All(L::Or(flat, L::And(oneRamp, inRange)));
        V hue = L::Blend(rampR, L::Blend(rampG, hb, h), hr);
        const M falling =
            L::Or(L::Or(sectors[0].Falling, sectors[1].Falling), sectors[2].Falling);
        hue = L::Blend(falling, hue, Splat(240) - hue);
        const V ramp = m1 + (m2 - m1) * hue / Splat(60);
        for (int i = 0; i < 3; ++i) {
            V x = L::Blend(sectors[i].High, m1, m2);
            x = L::Blend(sectors[i].Ramp, x, ramp);
            x = L::Blend(flat, x, l);
            c[i] = Held(Lightened(A * x), A);
        }
        return ok;
    }

    V Lightened(V x) const {
        if constexpr (Blend == TBlend::White)
            return (x * TopMinusV + TopTimesV) / A;
        else if constexpr (Blend == TBlend::Black)
            return x * TopMinusV / A;
        else
            return x;
    }
};

// Two groups a step: their work interleaves, which keeps the long chain of one group's
// divisions and choices from stalling the other.
template <class L, TBlend Blend>
void HSIRowOf(const THSIConstants& k, const float* in, float* out, int pixels) {
    constexpr int Lanes = L::Lanes;
    const THSIGroup<L, Blend> group(k);
    const THSIRow baseline = BaselineHSIRow();
    const auto finish = [&](bool ok, const typename L::V c[3], int x) {
        if (ok)
            L::Store(c, out + 3 * x);
        else
            baseline(k, in + 3 * x, out + 3 * x, Lanes);
    };
    int x = 0;
    for (; x + 2 * Lanes <= pixels; x += 2 * Lanes) {
        typename L::V c[2][3];
        const bool ok0 = group.Compute(in + 3 * x, c[0]);
        const bool ok1 = group.Compute(in + 3 * (x + Lanes), c[1]);
        finish(ok0, c[0], x);
        finish(ok1, c[1], x + Lanes);
    }
    for (; x + Lanes <= pixels; x += Lanes) {
        typename L::V c[3];
        finish(group.Compute(in + 3 * x, c), c, x);
    }
    if (x < pixels) baseline(k, in + 3 * x, out + 3 * x, pixels - x);
}

template <class L> void HSIRow(const THSIConstants& k, const float* in, float* out, int pixels) {
    if (k.Lightness > 0)
        HSIRowOf<L, TBlend::White>(k, in, out, pixels);
    else if (k.Lightness < 0)
        HSIRowOf<L, TBlend::Black>(k, in, out, pixels);
    else
        HSIRowOf<L, TBlend::None>(k, in, out, pixels);
}
