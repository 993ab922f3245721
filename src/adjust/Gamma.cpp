/*
 * Raises samples to the power 1 / gamma relative to a top value. The constructor tabulates the
 * result for each whole level 0 … 65535, and the row methods only read what it has set up. Grey32
 * samples are computed one at a time instead, while other grey kinds and colour go through the
 * table.
 */
#include "Gamma.h"

#include "core/ParallelRows.h"
#include "core/Precise.h"

#include <cmath>

namespace qv {

namespace {

class TGammaProcess final : public TPlaneProcess {
public:
    TGammaProcess(const TGammaParams& params, const TImageFacts& facts)
        : FFloat(facts.Kind == TImageKind::Grey32),
          FExponent(1.0L / static_cast<long double>(params.Gamma)) {
        // Colour: the kind's top; grey: the data maximum, with the stretch from its minimum.
        FTop = facts.IsGrey() ? facts.DataMax : facts.ColourTop();
        FBottom = facts.DataMin;
        // Every entry stands alone: both cores build the table.
        ParallelRows(65536, 1, HardwareThreads(), [this](int first, int last) {
            // Power reads FTop and FExponent, so both must be set before the table is filled. With
            // gamma 2 and top 255, level 64 gives 255 x sqrt(64 / 255), about 127.7.
            for (int i = first; i < last; ++i) FTable[i] = Power(static_cast<float>(i));
        });
        FPreviewLow = Power(FBottom);
    }

    void GreyRow(const TDataContainer& in, int y, float* out) const override {
        const float* s = in.Row(y);
        const int w = in.Width();
        for (int x = 0; x < w; ++x) {
            // The comparison is false for NaN too, so NaN and negative samples enter as 0, never
            // as the base of a fractional power.
            const float v = s[x] >= 0 ? s[x] : 0.0f;
            out[x] = FFloat ? Power(v) : FTable.Lookup(v);
        }
    }

    void GreyFinish(float* row, int width) const override {
        const long double m = FBottom, top = FTop;
        for (int x = 0; x < width; ++x) {
            float v = static_cast<float>((row[x] - m) * top / (top - m));
            // Written as a negation so that NaN also becomes 0: an image of one value has top = m
            // and divides 0 by 0.
            if (!(v >= 0)) v = 0;
            if (v > FTop) v = FTop;
            row[x] = v;
        }
    }

    void GreyDisplay(const float* row, std::uint8_t* bgr, int width) const override {
        LinearGreyDisplay(row, bgr, width, FPreviewLow, FTop);
    }

    bool IsPointOperation() const override { return true; }

    void ColourRow(const TDataContainerRGB& in, int y, float* out) const override {
        const float* s = in.Row(y);
        const int n = 3 * in.Width();
        for (int i = 0; i < n; ++i) {
            float v = FTable.Lookup(s[i]);
            if (!(v >= 0)) v = 0;
            // The table runs to 65535 for 24-bit colour as well, where entries above level 255
            // exceed the top.
            if (v > FTop) v = FTop;
            out[i] = v;
        }
    }

private:
    // top x (v / top)^(1/gamma) in extended precision, stored in single precision.
    float Power(float v) const {
        return ExtendedToFloat(
            [&] {
                const double top = FTop;
                return top * std::pow(v / top, static_cast<double>(FExponent));
            },
            [&] {
                // The same formula as above, carried out in long double throughout.
                const long double top = FTop;
                return top * std::pow(static_cast<long double>(v) / top, FExponent);
            });
    }

    bool FFloat;
    long double FExponent;
    float FTop = 0;
    float FBottom = 0;
    float FPreviewLow = 0;
    TPointTable FTable;
};

} // namespace

std::unique_ptr<TPlaneProcess> MakeGammaProcess(const TGammaParams& params,
                                                const TImageFacts& facts) {
    return std::make_unique<TGammaProcess>(params, facts);
}

bool RunGamma(const TGammaParams& params, const TImageFacts& facts, TPlanes planes,
              const TProgress& progress) {
    return RunCommand<TGammaParams, MakeGammaProcess>(params, facts, planes, progress);
}

} // namespace qv
