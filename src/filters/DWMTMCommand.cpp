#include "DWMTMCommand.h"

#include "core/Avx2Clones.h"
#include "GreyClamp.h"
#include "DWMTMKernels.h"
#include "PaddedRows.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace qv {

namespace {

// The smallest float not below x.
float FloatAtLeast(double x) {
    const float f = static_cast<float>(x);
    return f < x ? std::nextafter(f, INFINITY) : f;
}

// The largest float not above x.
float FloatAtMost(double x) {
    const float f = static_cast<float>(x);
    return f > x ? std::nextafter(f, -INFINITY) : f;
}

float FloatAtLeast(long double x) {
    const float f = static_cast<float>(x);
    return f < x ? std::nextafter(f, INFINITY) : f;
}

float FloatAtMost(long double x) {
    const float f = static_cast<float>(x);
    return f > x ? std::nextafter(f, -INFINITY) : f;
}

// m - band and m + band as extended precision gives them, turned into the float bounds that
// admit the same float samples. band (k x sigma of two floats) is exact in double; so is m ±
// band whenever the double sum has no rounding error, which is what the two-sum checks.
void Bounds(float m, double band, float& low, float& high) {
    const double below = static_cast<double>(m) - band;
    const double above = static_cast<double>(m) + band;
    auto exact = [&](double sum, double a, double b) {
        const double bb = sum - a;
        return (a - (sum - bb)) + (b - bb) == 0;
    };
    if (exact(below, m, -band) && exact(above, m, band)) {
        low = FloatAtLeast(below);
        high = FloatAtMost(above);
        return;
    }
    low = FloatAtLeast(static_cast<long double>(m) - band);
    high = FloatAtMost(static_cast<long double>(m) + band);
}

using TFloats = float __attribute__((vector_size(32)));
using TMasks = std::int32_t __attribute__((vector_size(32)));
constexpr int Lanes = 8;

// The helpers below pass eight-float vectors by value: inlined into each clone of their caller,
// they take its instruction set (a call between clones would disagree on how vectors are passed).
#define QV_VECTOR_INLINE inline __attribute__((always_inline))
#pragma GCC diagnostic ignored "-Wpsabi"

// Sorts a and b so that a <= b, lane by lane.
template <class T> QV_VECTOR_INLINE void Order(T& a, T& b) {
    const T lo = a < b ? a : b;
    b = a < b ? b : a;
    a = lo;
}

// The median of nine: each row of three sorted, then the middle of the largest of the
// smallest, the middle of the middles and the smallest of the largest. Exact for any totally
// ordered values, so lanes of eight neighbouring samples give the insertion sort's median.
template <class T>
QV_VECTOR_INLINE T MedianOf9(T a0, T a1, T a2, T b0, T b1, T b2, T d0, T d1, T d2) {
    Order(a0, a1), Order(a1, a2), Order(a0, a1);
    Order(b0, b1), Order(b1, b2), Order(b0, b1);
    Order(d0, d1), Order(d1, d2), Order(d0, d1);
    T lows = a0 < b0 ? b0 : a0;
    lows = lows < d0 ? d0 : lows;
    T highs = a2 < b2 ? a2 : b2;
    highs = highs < d2 ? highs : d2;
    Order(a1, b1), Order(b1, d1), Order(a1, b1);
    Order(lows, b1), Order(b1, highs), Order(lows, b1);
    return b1;
}

template <class T> QV_VECTOR_INLINE T Load(const float* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The 3 x 3 medians of one row from the middle three of the five padded rows.
template <class T> QV_VECTOR_INLINE T Medians(const float* const rows[5], int channels, int i) {
    const int c = channels;
    return MedianOf9(
        Load<T>(rows[1] + i + c), Load<T>(rows[1] + i + 2 * c), Load<T>(rows[1] + i + 3 * c),
        Load<T>(rows[2] + i + c), Load<T>(rows[2] + i + 2 * c), Load<T>(rows[2] + i + 3 * c),
        Load<T>(rows[3] + i + c), Load<T>(rows[3] + i + 2 * c), Load<T>(rows[3] + i + 3 * c));
}

// Bounds of a row of medians. When the band is a float and m - band and m + band come out of
// float arithmetic without a rounding error (the two-sum's error is 0 in every lane), they are
// the exact bounds; other groups go through Bounds.
QV_AVX2_CLONES void
RowBounds(const float* medians, int samples, double band, float* low, float* high) {
    const float b = static_cast<float>(band);
    int i = 0;
    if (static_cast<double>(b) == band)
        for (; i + Lanes <= samples; i += Lanes) {
            const TFloats m = Load<TFloats>(medians + i);
            const TFloats below = m - b, above = m + b;
            const TFloats belowBack = below - m, aboveBack = above - m;
            const TFloats belowError = (m - (below - belowBack)) + (-b - belowBack);
            const TFloats aboveError = (m - (above - aboveBack)) + (b - aboveBack);
            const TMasks exact = (belowError == 0) & (aboveError == 0);
            bool all = true;
            for (int j = 0; j < Lanes; ++j)
                all = all && exact[j] != 0;
            if (all) {
                std::memcpy(low + i, &below, sizeof below);
                std::memcpy(high + i, &above, sizeof above);
            } else {
                for (int j = 0; j < Lanes; ++j)
                    Bounds(medians[i + j], band, low[i + j], high[i + j]);
            }
        }
    for (; i < samples; ++i)
        Bounds(medians[i], band, low[i], high[i]);
}

// The 3 x 3 medians of one row from sample i on (those before it done already).
QV_AVX2_CLONES void RowMedians(const float* const rows[5], int channels, int samples,
                               float* out, int i) {
    for (; i + Lanes <= samples; i += Lanes) {
        const TFloats m = Medians<TFloats>(rows, channels, i);
        std::memcpy(out + i, &m, sizeof m);
    }
    for (; i < samples; ++i)
        out[i] = Medians<float>(rows, channels, i);
}

// The band mean of sample i: the 25 samples of its window in order, the differences from the
// median of those within the band added, those outside adding +0 (their bits masked off), which
// leaves a sum as it is. Eight samples at a time, without a branch.
QV_VECTOR_INLINE void BandMeans8(const float* const rows[5], int channels, int i,
                                 const float* medians, const float* low, const float* high,
                                 float* out) {
    const TFloats m = Load<TFloats>(medians + i), lo = Load<TFloats>(low + i),
                  hi = Load<TFloats>(high + i);
    TFloats sum = {};
    TMasks count = {};
    for (int k = 0; k < 5; ++k)
        for (int l = 0; l < 5; ++l) {
            const TFloats x = Load<TFloats>(rows[k] + i + l * channels);
            const TMasks inside = (x >= lo) & (x <= hi);
            sum += reinterpret_cast<TFloats>(reinterpret_cast<TMasks>(x - m) & inside);
            count -= inside;
        }
    count += count == 0 ? 1 : 0;
    const TFloats mean = m + sum / __builtin_convertvector(count, TFloats);
    std::memcpy(out + i, &mean, sizeof mean);
}

float BandMean(const float* const rows[5], int channels, int i, float m, float low, float high) {
    float sum = 0;
    int count = 0;
    for (int k = 0; k < 5; ++k)
        for (int l = 0; l < 5; ++l) {
            const float x = rows[k][i + l * channels];
            if (x >= low && x <= high) {
                sum += x - m;
                ++count;
            }
        }
    return m + sum / static_cast<float>(count == 0 ? 1 : count);
}

// The band means of one row from sample i on (those before it done already): samples floats
// (width x channels) from the five padded rows around it.
QV_AVX2_CLONES void BandMeans(const float* const rows[5], int channels, int samples,
                              const float* medians, const float* low, const float* high,
                              float* out, int i) {
    for (; i + Lanes <= samples; i += Lanes)
        BandMeans8(rows, channels, i, medians, low, high, out);
    for (; i < samples; ++i)
        out[i] = BandMean(rows, channels, i, medians[i], low[i], high[i]);
}

class TDWMTMProcess final : public TPlaneProcess {
public:
    TDWMTMProcess(const TDWMTMParams& params, const TImageFacts& facts)
        : FBand(static_cast<double>(params.Threshold) * params.StdDev), FFacts(facts) {}

    TShape Shape() const override { return TShape::Neighbourhood; }

    void ValueRows(TPlanes in, int first, int last, TPlanes out) const override {
        Rows(
            Source(in), Channels(in), first, last,
            [&](int, float* row) { Keep(in.Grey != nullptr, row); },
            [&](int y) { return in.Grey ? out.Grey->Row(y) : out.Colour->Row(y); });
    }
    void DisplayRows(const TImageFacts& facts, TPlanes in, int first, int last,
                     TScreenBitmap& screen) const override {
        Rows(Source(in), Channels(in), first, last, [&](int y, float* row) {
            if (in.Grey) {
                GreyDisplay(row, screen.Row(y), facts.Width);
            } else {
                ClampRowToColour(row, 3 * facts.Width, FFacts);
                ColourDisplay(row, screen.Row(y), facts.Width, facts.Kind);
            }
        });
    }
    void GreyRow(const TDataContainer& in, int y, float* out) const override {
        Rows(in.Data(), 1, y, y + 1,
             [&](int, float* row) { std::copy(row, row + FFacts.Width, out); });
    }
    void GreyDisplay(const float* row, std::uint8_t* bgr, int width) const override {
        LinearGreyDisplay(row, bgr, width, FFacts.DisplayMin, FFacts.DisplayMax);
    }
    void ColourRow(const TDataContainerRGB& in, int y, float* out) const override {
        Rows(in.Data(), 3, y, y + 1, [&](int, float* row) {
            Keep(false, row);
            std::copy(row, row + 3 * FFacts.Width, out);
        });
    }

private:
    static int Channels(TPlanes in) { return in.Grey ? 1 : 3; }
    static const float* Source(TPlanes in) { return in.Grey ? in.Grey->Data() : in.Colour->Data(); }

    void Keep(bool grey, float* row) const {
        if (!grey) ClampRowToColour(row, 3 * FFacts.Width, FFacts);
    }

    // The raw band means of rows first … last - 1, each handed to done(y, row): in a row of
    // scratch, or where target(y) says (the kept result's own row).
    template <class TDone, class TTarget>
    void Rows(const float* data, int channels, int first, int last, TDone&& done,
              TTarget&& target) const {
        const int samples = channels * FFacts.Width;
        TPaddedRows padded(data, FFacts.Width, FFacts.Height, channels);
        std::vector<float> low(static_cast<std::size_t>(samples)), high(low.size()),
            medians(low.size());
        const float* around[5];
        for (int y = first; y < last; ++y) {
            padded.Around(y, around);
            static const TRowMediansKernel wideMedians = Avx512RowMedians();
            static const TBandMeansKernel wideMeans = Avx512BandMeans();
            RowMedians(around, channels, samples, medians.data(),
                       wideMedians ? wideMedians(around, channels, samples, medians.data()) : 0);
            RowBounds(medians.data(), samples, FBand, low.data(), high.data());
            float* row = target(y);
            const float* m = medians.data();
            BandMeans(around, channels, samples, m, low.data(), high.data(), row,
                      wideMeans ? wideMeans(around, channels, samples, m, low.data(), high.data(),
                                            row)
                                : 0);
            done(y, row);
        }
    }
    template <class TDone>
    void Rows(const float* data, int channels, int first, int last, TDone&& done) const {
        std::vector<float> row(static_cast<std::size_t>(channels) * FFacts.Width);
        Rows(data, channels, first, last, done, [&](int) { return row.data(); });
    }

    double FBand;
    TImageFacts FFacts;
};

} // namespace

std::unique_ptr<TPlaneProcess> MakeDWMTMProcess(const TDWMTMParams& params,
                                                const TImageFacts& facts) {
    if (!IsValid(params)) return nullptr;
    return std::make_unique<TDWMTMProcess>(params, facts);
}

} // namespace qv
