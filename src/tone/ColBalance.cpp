/*
 * Adds a fixed offset to each channel of a colour image and limits the sums to the channel's
 * range. The process object works out its offsets once, in two precisions: ColourRow uses one set
 * for the result, DisplayRows the other for the screen. Both go through OffsetRow, which takes
 * whole rows of interleaved samples. RunColBalance applies the process to an image's planes by way
 * of RunIntoNewPlanes.
 */
#include "ColBalance.h"

#include "ColourProcess.h"
#include "adjust/PlaneRun.h"

#include <vector>

namespace qv {

namespace {

typedef double TDouble2 __attribute__((vector_size(16)));

// c + offset within 0 … top (NaN to 0), in double, stored in single precision.
float Offset(float c, double offset, double top) {
    double v = c + offset;
    v = v >= 0 ? v : 0.0;
    v = v > top ? top : v;
    return static_cast<float>(v);
}

// The same over a whole row, two samples a vector: two pixels are three vectors, whose offsets
// run red-green, blue-red, green-blue.
void OffsetRow(const float* in, float* out, int samples, const double offset[3], double top) {
    const TDouble2 pattern[3] = {
        {offset[0], offset[1]}, {offset[2], offset[0]}, {offset[1], offset[2]}};
    const TDouble2 zero = {0, 0}, high = {top, top};
    int i = 0;
    // Six samples are the shortest run that is whole both in pixels (3) and in vectors (2), so the
    // pattern starts on red each time.
    for (; i + 6 <= samples; i += 6)
        for (int k = 0; k < 3; ++k) {
            TDouble2 v = {in[i + 2 * k], in[i + 2 * k + 1]};
            v += pattern[k];
            // Chosen for each element separately. A NaN fails the test and becomes 0, as in
            // Offset, so both paths agree.
            v = v >= 0 ? v : zero;
            v = v > high ? high : v;
            out[i + 2 * k] = static_cast<float>(v[0]);
            out[i + 2 * k + 1] = static_cast<float>(v[1]);
        }
    // i is a multiple of 6 here, so i % 3 still names the channel: a row of 5 pixels has 15
    // samples, of which 12 go by vector and 12, 13, 14 are red, green and blue.
    for (; i < samples; ++i)
        out[i] = Offset(in[i], offset[i % 3], top);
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
            // A shift of 20 on a 24-bit image gives an offset of about 51, so a sample of 100
            // becomes 151.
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
        // One buffer per call, reused for its rows; the object itself stays unchanged.
        std::vector<float> row(3 * static_cast<std::size_t>(w));
        // The range excludes last. The colour plane must be present, as it is used without a test.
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
    // Without a colour plane there is nothing to do: progress is set to its end and the run counts
    // as a success.
    if (!planes.Colour) {
        progress.Set(1);
        return true;
    }
    return RunIntoNewPlanes<TColBalanceParams, MakeColBalanceProcess>(params, facts, planes,
                                                                      progress);
}

} // namespace qv
