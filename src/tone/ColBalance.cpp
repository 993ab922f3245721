#include "ColBalance.h"

#include "ColourProcess.h"
#include "adjust/PlaneRun.h"

#include <vector>

namespace qv {

namespace {

// c + offset per channel within 0 … top, over a whole row: the loop vectorises.
void OffsetRow(const float* in, float* out, int samples, const double offset[3], float top) {
    for (int i = 0; i < samples; i += 3)
        for (int c = 0; c < 3; ++c) {
            double v = in[i + c] + offset[c];
            v = v >= 0 ? v : 0.0;
            v = v > top ? top : v;
            out[i + c] = static_cast<float>(v);
        }
}

class TColBalanceProcess final : public TColourProcess {
public:
    TColBalanceProcess(const TColBalanceParams& params, const TImageFacts& facts)
        : FKind(facts.Kind), FTop(facts.ColourTop()) {
        const bool wide = facts.Kind == TImageKind::RGB48;
        const float kept = wide ? 655.35f : 2.55f;
        const double shown = wide ? 655.35 : 2.55;
        const float shift[3] = {params.Red, params.Green, params.Blue};
        for (int c = 0; c < 3; ++c) {
            FKept[c] = static_cast<double>(kept) * shift[c];
            FShown[c] = shown * shift[c];
        }
    }

    void ColourRow(const TDataContainerRGB& in, int y, float* out) const override {
        OffsetRow(in.Row(y), out, 3 * in.Width(), FKept, FTop);
    }

    void DisplayRows(const TImageFacts& facts, TPlanes in, int first, int last,
                     TScreenBitmap& screen) const override {
        const int w = facts.Width;
        std::vector<float> row(3 * static_cast<std::size_t>(w));
        for (int y = first; y < last; ++y) {
            OffsetRow(in.Colour->Row(y), row.data(), 3 * w, FShown, FTop);
            ColourDisplay(row.data(), screen.Row(y), w, FKind);
        }
    }

private:
    TImageKind FKind;
    float FTop;
    double FKept[3];
    double FShown[3];
};

} // namespace

std::unique_ptr<TPlaneProcess> MakeColBalanceProcess(const TColBalanceParams& params,
                                                     const TImageFacts& facts) {
    return std::make_unique<TColBalanceProcess>(params, facts);
}

bool RunColBalance(const TColBalanceParams& params, const TImageFacts& facts, TPlanes planes,
                   const TProgress& progress) {
    if (!planes.Colour) {
        progress.Set(1);
        return true;
    }
    return RunIntoNewPlanes<TColBalanceParams, MakeColBalanceProcess>(params, facts, planes,
                                                                      progress);
}

} // namespace qv
