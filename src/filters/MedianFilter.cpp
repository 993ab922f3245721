/*
 * Computes the median or the mean of a square window around each pixel, for grey planes and for
 * interleaved colour. TMedianFilterRows checks its input and passes rows to TImpl, which works in
 * strips: it converts the samples a strip's windows read, forms one row of statistics at a time
 * and hands it to a callback that stores or displays it. Grey strips use 16-bit keys where the
 * samples allow, with a slower path for other values. RunMedianFilter replaces a whole plane
 * through the same rows.
 */
#include "MedianFilter.h"

#include "MedianKernels.h"
#include "MedianKeys.h"
#include "WindowMean.h"
#include "WindowStrip.h"
#include "core/ReplacePlane.h"

#include <algorithm>
#include <vector>

namespace qv {

namespace {

// Exactly one plane may be given, of the image's kind and size; the row loops rely on this and do
// not check bounds again.
bool Matches(const TImageFacts& facts, const TDataContainer* grey,
             const TDataContainerRGB* colour) {
    if (facts.Width <= 0 || facts.Height <= 0) return false;
    if (facts.IsGrey())
        return grey && !colour && grey->Width() == facts.Width && grey->Height() == facts.Height;
    return colour && !grey && colour->Width() == facts.Width && colour->Height() == facts.Height;
}

// Output rows per conversion of the rows their windows read: the 2 x h rows around a strip are
// converted again for the next one.
constexpr int StripRows = 32;

} // namespace

// Rows strip by strip, with the buffers kept from strip to strip. Statistics arrive per row as
// the stored values (grey: one per pixel; colour: red, green, blue).
class TMedianFilterRows::TImpl {
public:
    // Members are initialised in the order of their declaration, so size, radius, width and height
    // must stay declared ahead of the strips and buffers built from them. A window of size 5 has
    // radius 2.
    TImpl(const TMedianParams& params, const TImageFacts& facts, const TDataContainer* grey,
          const TDataContainerRGB* colour)
        : FMean(params.FilterType == 1), FSize(params.Size), FRadius(params.Size / 2),
          FWidth(facts.Width), FHeight(facts.Height), FKind(facts.Kind), FGrey(grey),
          FColour(colour), FDisplayMin(facts.DisplayMin), FDisplayMax(facts.DisplayMax),
          FKernels(BestMedianKernels()),
          FKeys16(FWidth, FHeight, FRadius), FKeys32(FWidth, FHeight, FRadius),
          FSamples(FWidth, FHeight, FRadius), FChannels{{FWidth, FHeight, FRadius},
                                                        {FWidth, FHeight, FRadius},
                                                        {FWidth, FHeight, FRadius}},
          FScratch16(MedianScratchKeys(FSize)), FScratch32(MedianScratchKeys(FSize)),
          FOut16(static_cast<std::size_t>(FWidth) + MedianKeySlack),
          FOut32(static_cast<std::size_t>(FWidth) + MedianKeySlack),
          FColumns(static_cast<std::size_t>(FWidth) + FSize), FSums(FWidth),
          FStats(static_cast<std::size_t>(FWidth) * (grey ? 1 : 3)), FMeans(FWidth) {}

    // The output starts at row first, not at row 0 of the image: with first = 10, row 12 lands two
    // rows into out. Colour rows take three floats per pixel.
    void Values(int first, int last, float* out) {
        const std::size_t perRow = static_cast<std::size_t>(FWidth) * (FGrey ? 1 : 3);
        Rows(first, last, [&](int y, const float* values) {
            std::copy(values, values + perRow, out + perRow * static_cast<std::size_t>(y - first));
        });
    }

    // Grey over the image's display range, as the image itself is shown.
    void Display(int first, int last, std::uint8_t* bgr, std::ptrdiff_t stride) {
        Rows(first, last, [&](int y, const float* values) {
            std::uint8_t* row = bgr + stride * (y - first);
            if (FColour)
                ColourDisplay(values, row, FWidth, FKind);
            else
                LinearGreyDisplay(values, row, FWidth, FDisplayMin, FDisplayMax);
        });
    }

private:
    // The callback gets a pointer into FStats, which the next row overwrites, so it must copy or
    // convert the values before it returns.
    template <class TRow> void Rows(int first, int last, TRow&& row) {
        if (FColour) {
            ColourRows(first, last, row);
        } else if (FMean) {
            // Means stay in double precision until here and are narrowed to float only after the
            // division.
            float* values = FStats.data();
            GreyMeans(first, last, [&](int y, const double* means) {
                for (int x = 0; x < FWidth; ++x)
                    values[x] = static_cast<float>(means[x]);
                row(y, values);
            });
        } else {
            GreyMedians(first, last, row);
        }
    }

    template <class TRow> void GreyMedians(int first, int last, TRow&& row) {
        float* m = FStats.data();
        // Rows 0 to 69 are done as strips 0 … 31, 32 … 63 and 64 … 69. The key width is chosen
        // anew for each strip, so a sample that does not fit 16 bits slows only the strips whose
        // windows read it.
        for (int a = first; a < last; a += StripRows) {
            const int b = std::min(last, a + StripRows);
            // 16-bit keys where every sample is a 16-bit level, else 32-bit ones.
            if (FKeys16.Fill(a, b, [&](int y, std::int16_t* keys) {
                    // A false return means that the row has a sample without a 16-bit key; Fill
                    // then fails and the strip is converted again with 32-bit keys below.
                    return GreyKeys16(FGrey->Row(y), FWidth, keys);
                })) {
                for (int y = a; y < b; ++y) {
                    Median16(FKeys16, y, FOut16.data());
                    // Medians come out as keys, which order like the samples but are not their
                    // values, so they are turned back into levels here.
                    for (int x = 0; x < FWidth; ++x)
                        m[x] = static_cast<float>(KeyLevel(FOut16[x]));
                    row(y, m);
                }
                continue;
            }
            // This conversion accepts any row, so the result of Fill needs no test.
            FKeys32.Fill(a, b, [&](int y, std::int32_t* keys) {
                GreyKeys32(FGrey->Row(y), FWidth, keys);
                return true;
            });
            for (int y = a; y < b; ++y) {
                // One pointer per window row; IsValid limits the size to 11, and a larger window
                // would need this array enlarged here and in the other methods that use one.
                const std::int32_t* rows[11];
                FKeys32.Window(y, rows);
                // The kernel table is indexed by the window size itself, not by the radius.
                FKernels.Row32[FSize](rows, FWidth, FOut32.data(), FScratch32.data());
                for (int x = 0; x < FWidth; ++x)
                    m[x] = KeyValue(FOut32[x]);
                row(y, m);
            }
        }
    }

    template <class TRow> void GreyMeans(int first, int last, TRow&& row) {
        // The count is a double so that the integer sums below are not divided as integers: a 3 x
        // 3 window with sum 100 gives 100 / 9 = 11.11…, not 11.
        const double count = static_cast<double>(FSize) * FSize;
        double* means = FMeans.data();
        for (int a = first; a < last; a += StripRows) {
            const int b = std::min(last, a + StripRows);
            // Whole 16-bit levels add up exactly in integers, so their sums are the very sums
            // double precision gives in any order.
            if (FKeys16.Fill(a, b, [&](int y, std::int16_t* keys) {
                    return GreyKeys16(FGrey->Row(y), FWidth, keys);
                })) {
                for (int y = a; y < b; ++y) {
                    Sums16(FKeys16, y);
                    for (int x = 0; x < FWidth; ++x)
                        means[x] = FSums[x] / count;
                    row(y, means);
                }
                continue;
            }
            // Samples that are not 16-bit levels are summed as floats, copied unchanged into the
            // strip.
            FSamples.Fill(a, b, [&](int y, float* samples) {
                std::copy(FGrey->Row(y), FGrey->Row(y) + FWidth, samples);
                return true;
            });
            for (int y = a; y < b; ++y) {
                const float* rows[11];
                FSamples.Window(y, rows);
                // Sums of such samples can round, so their result depends on the order of
                // addition; replacing this by the sliding integer method could change the last
                // bits. The sums land in means and are divided in place.
                OrderedWindowSums(rows, FSize, FWidth, means);
                for (int x = 0; x < FWidth; ++x)
                    means[x] /= count;
                row(y, means);
            }
        }
    }

    template <class TRow> void ColourRows(int first, int last, TRow&& row) {
        // The largest window has 11 x 11 = 121 samples, and 121 x 65535 = 7929735 stays below
        // 2^24, so both the sum and the count are exact as floats.
        const float count = static_cast<float>(FSize * FSize);
        float* rgb = FStats.data();
        for (int a = first; a < last; a += StripRows) {
            const int b = std::min(last, a + StripRows);
            // Each channel has a strip of its own, filled from the interleaved row starting at its
            // offset c. The conversion reports success for any row, so there is no 32-bit path for
            // colour.
            for (int c = 0; c < 3; ++c)
                FChannels[c].Fill(a, b, [&](int y, std::int16_t* keys) {
                    ChannelKeys16(FColour->Row(y) + c, FWidth, keys);
                    return true;
                });
            for (int y = a; y < b; ++y) {
                // The channels share FSums and FOut16, so each result must be written to its place
                // in rgb before the next channel is computed. The row is handed on only when all
                // three are in.
                for (int c = 0; c < 3; ++c) {
                    if (FMean) {
                        Sums16(FChannels[c], y);
                        // Sums below 2^24 over n²: one correctly rounded division.
                        for (int x = 0; x < FWidth; ++x)
                            rgb[3 * x + c] = static_cast<float>(FSums[x]) / count;
                    } else {
                        Median16(FChannels[c], y, FOut16.data());
                        for (int x = 0; x < FWidth; ++x)
                            rgb[3 * x + c] = static_cast<float>(KeyLevel(FOut16[x]));
                    }
                }
                row(y, rgb);
            }
        }
    }

    // The scratch buffer is reused from call to call, so one TImpl must not serve two threads at
    // once; the same holds for the sums and column buffers in Sums16.
    void Median16(const TWindowStrip<std::int16_t>& strip, int y, std::int16_t* out) {
        const std::int16_t* rows[11];
        strip.Window(y, rows);
        FKernels.Row16[FSize](rows, FWidth, out, FScratch16.data());
    }

    void Sums16(const TWindowStrip<std::int16_t>& strip, int y) {
        const std::int16_t* rows[11];
        strip.Window(y, rows);
        // FColumns is working space for the kernel; the window sums, not yet divided, are left in
        // FSums for the caller.
        WindowSums(rows, FSize, FWidth, FSums.data(), FColumns.data());
    }

    bool FMean;
    int FSize;
    int FRadius;
    int FWidth;
    int FHeight;
    TImageKind FKind;
    const TDataContainer* FGrey;
    const TDataContainerRGB* FColour;
    double FDisplayMin;
    double FDisplayMax;
    const TMedianKernels& FKernels;
    TWindowStrip<std::int16_t> FKeys16;
    TWindowStrip<std::int32_t> FKeys32;
    TWindowStrip<float> FSamples;
    TWindowStrip<std::int16_t> FChannels[3];
    std::vector<std::int16_t> FScratch16;
    std::vector<std::int32_t> FScratch32;
    std::vector<std::int16_t> FOut16;
    std::vector<std::int32_t> FOut32;
    std::vector<std::int32_t> FColumns;
    std::vector<std::int32_t> FSums;
    std::vector<float> FStats;
    std::vector<double> FMeans;
};

// Type 0 is the median and 1 the mean. Sizes are odd so that the window has a centre pixel: 3, 5,
// 7, 9 or 11.
bool IsValid(const TMedianParams& params) {
    return (params.FilterType == 0 || params.FilterType == 1) && params.Size >= 3 &&
           params.Size <= 11 && params.Size % 2 == 1;
}

TMedianFilterRows::TMedianFilterRows(const TMedianParams& params, const TImageFacts& facts,
                                     const TDataContainer* grey, const TDataContainerRGB* colour) {
    // Bad parameters or planes leave FImpl empty, and Values and Display then write nothing; the
    // caller's output keeps what it held.
    if (IsValid(params) && Matches(facts, grey, colour))
        FImpl = std::make_unique<TImpl>(params, facts, grey, colour);
}

// These are defaulted below TImpl because destroying or replacing the owned object needs its
// complete type.
TMedianFilterRows::~TMedianFilterRows() = default;
TMedianFilterRows::TMedianFilterRows(TMedianFilterRows&&) noexcept = default;
TMedianFilterRows& TMedianFilterRows::operator=(TMedianFilterRows&&) noexcept = default;

void TMedianFilterRows::Values(int first, int last, float* out) {
    if (FImpl) FImpl->Values(first, last, out);
}

void TMedianFilterRows::Display(int first, int last, std::uint8_t* bgr, std::ptrdiff_t stride) {
    if (FImpl) FImpl->Display(first, last, bgr, stride);
}

bool RunMedianFilter(const TMedianParams& params, const TImageFacts& facts, TDataContainer* grey,
                     TDataContainerRGB* colour, const TProgress& progress) {
    if (!IsValid(params) || !Matches(facts, grey, colour)) return false;
    // The work per row grows with the samples in it and the window size: 1000 colour pixels at
    // size 5 count as 15000. The product is taken in 64 bits so that wide images do not overflow
    // it.
    const long long cost = static_cast<long long>(facts.Width) * (grey ? 1 : 3) * params.Size;
    // Each call makes a separate rows object with its own buffers. The inner lambda owns it and is
    // mutable because computing rows changes those buffers; it can be moved but not copied. It
    // reads from the same plane that ReplacePlane is given to replace, so new rows must not reach
    // that plane while windows still need the old ones.
    auto makeRows = [&] {
        return [rows = TMedianFilterRows(params, facts, grey, colour)](
                   int first, int last, float* out) mutable { rows.Values(first, last, out); };
    };
    return grey ? ReplacePlane(*grey, StripRows, cost, progress, makeRows)
                : ReplacePlane(*colour, StripRows, cost, progress, makeRows);
}

} // namespace qv
