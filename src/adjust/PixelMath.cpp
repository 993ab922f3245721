/*
 * Applies one operator with a constant to image samples, a row at a time. The constructor settles
 * the constant once, as a float and as a whole number, and the row routines only read it, so
 * several threads can share one object. Each row routine sends its samples through Apply, then
 * clamps the result to the kind's range and, except for float grey, rounds it. For integer kinds
 * TabulatePoint can run these same rows over a ramp of levels, and the results are then looked up.
 */
#include "PixelMath.h"

#include <cmath>
#include <cstdint>

namespace qv {

namespace {

__extension__ using TWhole = __int128;

// 2^126: the largest magnitude a whole number here takes, far from the type's own limit.
constexpr double WholeLimit = 0x1p126;

// round(x), ties to even, as a whole number; magnitudes beyond 2^126 are taken as 2^126.
TWhole WholeOf(double x) {
    const double r = std::nearbyint(x);
    if (r >= WholeLimit) return static_cast<TWhole>(WholeLimit);
    if (r <= -WholeLimit) return -static_cast<TWhole>(WholeLimit);
    // NaN fails both comparisons above and has no defined conversion to an integer, so Apply
    // returns NaN samples before calling this.
    return static_cast<TWhole>(r);
}

// The integer remainder, with the sign of a; samples and divisors of everyday size take the
// fast 64-bit instruction.
TWhole Remainder(TWhole a, TWhole b) {
    constexpr TWhole Fast = TWhole(1) << 62;
    // Both operands then fit 64 bits, and the strict bounds exclude the one overflowing quotient,
    // the lowest 64-bit value by -1. b must not be 0, which the constructor ensures. Example: -7
    // and 3 give -1, which the rows clamp to 0.
    if (a < Fast && a > -Fast && b < Fast && b > -Fast)
        return static_cast<std::int64_t>(a) % static_cast<std::int64_t>(b);
    return a % b;
}

class TPixelMathProcess final : public TPlaneProcess {
public:
    TPixelMathProcess(const TPixelMathParams& params, const TImageFacts& facts)
        : FOperator(params.Operator), FValue(params.Value), FKind(facts.Kind),
          FTop(facts.IsGrey() ? 65535.0f : facts.ColourTop()), FDisplayTop(facts.DataMax) {
        const bool divides =
            FOperator == TPixelOperator::Divide || FOperator == TPixelOperator::Mod;
        if (divides && FValue == 0) FValue = 1;
        FWhole = WholeOf(FValue);
        // A small constant can still round to 0: V = 0.4 passes the test above, but its whole form
        // is 0 and becomes 1.
        if (FOperator == TPixelOperator::Mod && FWhole == 0) FWhole = 1;
    }

    // Holds because Apply reads only the sample and members fixed at construction; an operator
    // using position or neighbours would make the tabulated results wrong.
    bool IsPointOperation() const override { return true; }

    void GreyRow(const TDataContainer& in, int y, float* out) const override {
        const float* s = in.Row(y);
        const int w = in.Width();
        if (FKind == TImageKind::Grey16) {
            for (int x = 0; x < w; ++x) {
                double r = Apply<double>(s[x]);
                // The negated test also catches NaN, which r < 0 would let through.
                if (!(r >= 0)) r = 0;
                if (r > 65535) r = 65535;
                // Ties go to even: 5 / 2 = 2.5 is kept as 2, 7 / 2 = 3.5 as 4.
                out[x] = static_cast<float>(std::nearbyint(r));
            }
            return;
        }
        for (int x = 0; x < w; ++x) {
            double r = Apply<double>(s[x]);
            if (!(r >= 0)) r = 0;
            if (!(r <= 2e32)) r = 2e32;
            out[x] = static_cast<float>(r);
        }
    }

    // Not shown by the dialog, which has no preview: the result over 0 … the data maximum.
    void GreyDisplay(const float* row, std::uint8_t* bgr, int width) const override {
        LinearGreyDisplay(row, bgr, width, 0, FDisplayTop);
    }

    void ColourRow(const TDataContainerRGB& in, int y, float* out) const override {
        const float* s = in.Row(y);
        // All channels get the same operator and constant, so the interleaved row is one run of
        // samples.
        const int n = 3 * in.Width();
        for (int i = 0; i < n; ++i) {
            float r = Apply<float>(s[i]);
            if (!(r >= 0)) r = 0;
            if (r > FTop) r = FTop;
            out[i] = std::nearbyint(r);
        }
    }

private:
    // The operator on one sample: colour in single precision, grey in double.
    template <class TReal> TReal Apply(TReal x) const {
        const TReal v = static_cast<TReal>(FValue);
        switch (FOperator) {
        case TPixelOperator::Add:
            return x + v;
        case TPixelOperator::Subtract:
            return x - v;
        case TPixelOperator::Multiply:
            return x * v;
        case TPixelOperator::Divide:
            return x / v;
        case TPixelOperator::Log:
            if (x < 0) x = 0;
            // The added 0.5 keeps the argument above 0: a sample of 0 gives about -0.69, clamped
            // to 0 by the rows, and 65535 gives about 11.09.
            return static_cast<TReal>(std::log(static_cast<double>(x) + 0.5));
        default:
            break;
        }
        if (std::isnan(x)) return x;
        const TWhole a = WholeOf(x);
        switch (FOperator) {
        case TPixelOperator::Mod:
            return static_cast<TReal>(Remainder(a, FWhole));
        // Negative numbers act as two's complement: And with -1 keeps the sample, while Or with -1
        // gives -1, clamped to 0. For 12 and 10, And gives 8, Or 14 and Xor 6.
        case TPixelOperator::And:
            return static_cast<TReal>(a & FWhole);
        case TPixelOperator::Or:
            return static_cast<TReal>(a | FWhole);
        default:
            return static_cast<TReal>(a ^ FWhole);
        }
    }

    TPixelOperator FOperator;
    float FValue;
    TWhole FWhole = 0;
    TImageKind FKind;
    float FTop;
    float FDisplayTop;
};

} // namespace

std::unique_ptr<TPlaneProcess> MakePixelMathProcess(const TPixelMathParams& params,
                                                    const TImageFacts& facts) {
    return std::make_unique<TPixelMathProcess>(params, facts);
}

bool RunPixelMath(const TPixelMathParams& params, const TImageFacts& facts, TPlanes planes,
                  const TProgress& progress) {
    return RunCommand<TPixelMathParams, MakePixelMathProcess>(params, facts, planes, progress,
                                                              TProgressRule::RowIndex);
}

} // namespace qv
