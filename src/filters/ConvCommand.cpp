/*
 * Applies a 5 x 5 kernel to a grey or colour image, row by row. Filling a plane, painting the
 * screen and fetching a single row share one loop: it has the five padded rows around y pointed
 * out, forms their weighted sums, divides them and hands the raw row to a callback. The callbacks
 * differ in how they limit the row and where they put it. Kernel, divisor and image facts are
 * fixed at construction, and each call has its own scratch.
 */
#include "ConvCommand.h"

#include "core/Avx2Clones.h"
#include "GreyClamp.h"
#include "PaddedRows.h"
#include "core/Precise.h"

#include <algorithm>
#include <vector>

namespace qv {

namespace {

// Sums of a block of outputs stay in registers across the 25 weights; each sum still takes its
// weights in grid order, so the vector lanes give what one pixel at a time gives.
constexpr int Block = 32;

// The display byte of a grey result: round(clamp(255 / (high - low) x (v - low), 0, 255)).
std::uint8_t DisplayByte(float v, double low, double high) {
    // The same formula is given in double and in long double. With low 0 and high 1000, v = 400
    // gives 0.255 x 400 = 102.
    return ExtendedToByte([&] { return 255 / (high - low) * (static_cast<double>(v) - low); },
                          [&] {
                              return 255 / (static_cast<long double>(high) - low) *
                                     (static_cast<long double>(v) - low);
                          });
}

class TConvolutionProcess final : public TPlaneProcess {
public:
    TConvolutionProcess(const TConvolutionParams& params, const TImageFacts& facts)
        : FKernel(params.Kernel), FDivisor(KernelDivisor(params.Kernel)), FFacts(facts) {}

    TShape Shape() const override { return TShape::Neighbourhood; }

    void ValueRows(TPlanes in, int first, int last, TPlanes out) const override {
        Rows(Source(in), Channels(in), first, last, [&](int y, float* row) {
            // Limits are applied to the scratch row before it is copied, so out receives finished
            // samples. Colour has three samples to a pixel, hence the count 3 x Width.
            if (in.Grey)
                ClampRowToDataNonNegative(row, FFacts.Width, FFacts);
            else
                ClampRowToColour(row, 3 * FFacts.Width, FFacts);
            float* target = in.Grey ? out.Grey->Row(y) : out.Colour->Row(y);
            std::copy(row, row + Samples(in), target);
        });
    }
    void DisplayRows(const TImageFacts& facts, TPlanes in, int first, int last,
                     TScreenBitmap& screen) const override {
        Rows(Source(in), Channels(in), first, last, [&](int y, float* row) {
            // Grey is not held to the data range here; DisplayByte limits it to 0 to 255 itself.
            if (in.Grey)
                GreyDisplay(row, screen.Row(y), facts.Width);
            else
                ColourDisplay(row, screen.Row(y), facts.Width, facts.Kind);
        });
    }
    // Gives raw sums. GreyFinish must follow to get the values ValueRows would store.
    void GreyRow(const TDataContainer& in, int y, float* out) const override {
        Rows(in.Data(), 1, y, y + 1,
             [&](int, float* row) { std::copy(row, row + in.Width(), out); });
    }
    void GreyFinish(float* row, int width) const override {
        ClampRowToDataNonNegative(row, width, FFacts);
    }
    void GreyDisplay(const float* row, std::uint8_t* bgr, int width) const override {
        for (int x = 0; x < width; ++x, bgr += 3)
            bgr[0] = bgr[1] = bgr[2] = DisplayByte(row[x], FFacts.DisplayMin, FFacts.DisplayMax);
    }
    // Unlike GreyRow, this clamps the row itself, so no finishing step is needed.
    void ColourRow(const TDataContainerRGB& in, int y, float* out) const override {
        Rows(in.Data(), 3, y, y + 1, [&](int, float* row) {
            ClampRowToColour(row, 3 * in.Width(), FFacts);
            std::copy(row, row + 3 * in.Width(), out);
        });
    }

private:
    static int Channels(TPlanes in) { return in.Grey ? 1 : 3; }
    // Grey being null is what marks a colour image, so one of the two planes must be set.
    static const float* Source(TPlanes in) { return in.Grey ? in.Grey->Data() : in.Colour->Data(); }
    int Samples(TPlanes in) const { return Channels(in) * FFacts.Width; }

    // The raw weighted sums of rows first … last - 1, each handed to done(y, row).
    template <class TDone>
    void Rows(const float* data, int channels, int first, int last, TDone&& done) const {
        const int samples = channels * FFacts.Width;
        TPaddedRows padded(data, FFacts.Width, FFacts.Height, channels);
        // One row is reused for each y: done may change it, but must copy or use it before
        // returning, as the next row overwrites it.
        std::vector<float> row(static_cast<std::size_t>(samples));
        const float* around[5];
        for (int y = first; y < last; ++y) {
            padded.Around(y, around);
            WeightedRow(FKernel, FDivisor, around, channels, samples, row.data());
            done(y, row.data());
        }
    }

    TKernel FKernel;
    // Never 0, since KernelDivisor turns a zero sum into 1.
    float FDivisor;
    TImageFacts FFacts;
};

} // namespace

// Output i reads rows[k][i + l x channels]. The padded rows begin two pixels left of the image, so
// l = 2 is the pixel itself: in colour, i = 4 (pixel 1, channel 1) reads index 10, which is (1 +
// 2) x 3 + 1. Stepping by channels keeps the channels apart.
QV_AVX2_CLONES void
WeightedRow(const TKernel& kernel, float divisor, const float* const rows[5], int channels,
            int samples, float* out) {
    for (int i0 = 0; i0 < samples; i0 += Block) {
        // With 70 samples the blocks hold 32, 32 and 6.
        const int n = std::min(Block, samples - i0);
        float sum[Block] = {};
        // Both branches compute the same sums; a full block gets a loop of constant length, which
        // the compiler can turn into whole vectors.
        if (n == Block) {
            for (int k = 0; k < 5; ++k)
                for (int l = 0; l < 5; ++l) {
                    const float w = kernel[static_cast<std::size_t>(k * 5 + l)];
                    const float* src = rows[k] + i0 + l * channels;
                    for (int j = 0; j < Block; ++j)
                        sum[j] += w * src[j];
                }
        } else {
            for (int k = 0; k < 5; ++k)
                for (int l = 0; l < 5; ++l) {
                    const float w = kernel[static_cast<std::size_t>(k * 5 + l)];
                    const float* src = rows[k] + i0 + l * channels;
                    for (int j = 0; j < n; ++j)
                        sum[j] += w * src[j];
                }
        }
        // A true division: multiplying by a rounded reciprocal could change the last bit.
        for (int j = 0; j < n; ++j)
            out[i0 + j] = sum[j] / divisor;
    }
}

std::unique_ptr<TPlaneProcess> MakeConvolutionProcess(const TConvolutionParams& params,
                                                      const TImageFacts& facts) {
    return std::make_unique<TConvolutionProcess>(params, facts);
}

} // namespace qv
