#include "DWMTMCommand.h"

#include "GreyClamp.h"
#include "GreyRescale.h"
#include "PaddedRows.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qv {

namespace {

// The smallest float not below x.
float FloatAtLeast(long double x) {
    const float f = static_cast<float>(x);
    return f < x ? std::nextafter(f, INFINITY) : f;
}

// The largest float not above x.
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

// Sorts a and b so that a <= b.
inline void Order(float& a, float& b) {
    const float lo = std::min(a, b);
    b = std::max(a, b);
    a = lo;
}

// The median of nine: each row of three sorted, then the middle of the largest of the
// smallest, the middle of the middles and the smallest of the largest.
inline float MedianOf9(const float* r0, const float* r1, const float* r2, int c) {
    float a0 = r0[0], a1 = r0[c], a2 = r0[2 * c];
    float b0 = r1[0], b1 = r1[c], b2 = r1[2 * c];
    float d0 = r2[0], d1 = r2[c], d2 = r2[2 * c];
    Order(a0, a1), Order(a1, a2), Order(a0, a1);
    Order(b0, b1), Order(b1, b2), Order(b0, b1);
    Order(d0, d1), Order(d1, d2), Order(d0, d1);
    const float lows = std::max(std::max(a0, b0), d0);
    const float highs = std::min(std::min(a2, b2), d2);
    float mid0 = a1, mid1 = b1, mid2 = d1;
    Order(mid0, mid1), Order(mid1, mid2), Order(mid0, mid1);
    float x = lows, y = mid1, z = highs;
    Order(x, y), Order(y, z), Order(x, y);
    return y;
}

// The band means of one row: samples floats (width x channels) from the five padded rows
// around it.
__attribute__((target_clones("avx2", "default"))) void BandMeans(const float* const rows[5],
                                                                 int channels, int samples,
                                                                 const float* low,
                                                                 const float* high, float* out) {
    constexpr int Block = 64;
    for (int i0 = 0; i0 < samples; i0 += Block) {
        const int n = std::min(Block, samples - i0);
        float sum[Block] = {};
        float count[Block] = {};
        for (int k = 0; k < 5; ++k)
            for (int l = 0; l < 5; ++l) {
                const float* v = rows[k] + i0 + l * channels;
                for (int j = 0; j < n; ++j) {
                    const bool inside = v[j] >= low[i0 + j] && v[j] <= high[i0 + j];
                    sum[j] += inside ? v[j] : 0.0f;
                    count[j] += inside ? 1.0f : 0.0f;
                }
            }
        for (int j = 0; j < n; ++j)
            out[i0 + j] = sum[j] / (count[j] == 0 ? 1.0f : count[j]);
    }
}

class TDWMTMProcess final : public TPlaneProcess {
public:
    TDWMTMProcess(const TDWMTMParams& params, const TImageFacts& facts)
        : FBand(static_cast<double>(params.Threshold) * params.StdDev), FFacts(facts),
          FRescale(facts) {}

    TShape Shape() const override { return TShape::Neighbourhood; }

    void ValueRows(TPlanes in, int first, int last, TPlanes out) const override {
        Rows(Source(in), Channels(in), first, last, [&](int y, float* row) {
            Keep(in.Grey != nullptr, row);
            float* target = in.Grey ? out.Grey->Row(y) : out.Colour->Row(y);
            std::copy(row, row + Channels(in) * FFacts.Width, target);
        });
    }
    void DisplayRows(const TImageFacts& facts, TPlanes in, int first, int last,
                     TScreenBitmap& screen) const override {
        Rows(Source(in), Channels(in), first, last, [&](int y, float* row) {
            if (in.Grey) {
                std::uint8_t* bgr = screen.Row(y);
                for (int x = 0; x < facts.Width; ++x, bgr += 3)
                    bgr[0] = bgr[1] = bgr[2] = FRescale.MedianByte(row[x]);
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
    void GreyFinish(float* row, int width) const override {
        for (int x = 0; x < width; ++x)
            row[x] = FRescale.Value(row[x]);
    }
    void GreyDisplay(const float* row, std::uint8_t* bgr, int width) const override {
        for (int x = 0; x < width; ++x, bgr += 3)
            bgr[0] = bgr[1] = bgr[2] = FRescale.MedianByte(row[x]);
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
        if (grey)
            GreyFinish(row, FFacts.Width);
        else
            ClampRowToColour(row, 3 * FFacts.Width, FFacts);
    }

    // The raw band means of rows first … last - 1, each handed to done(y, row).
    template <class TDone>
    void Rows(const float* data, int channels, int first, int last, TDone&& done) const {
        const int samples = channels * FFacts.Width;
        TPaddedRows padded(data, FFacts.Width, FFacts.Height, channels);
        std::vector<float> low(static_cast<std::size_t>(samples)), high(low.size()),
            row(low.size());
        const float* around[5];
        for (int y = first; y < last; ++y) {
            padded.Around(y, around);
            for (int i = 0; i < samples; ++i) {
                const float m = MedianOf9(around[1] + i + channels, around[2] + i + channels,
                                          around[3] + i + channels, channels);
                Bounds(m, FBand, low[i], high[i]);
            }
            BandMeans(around, channels, samples, low.data(), high.data(), row.data());
            done(y, row.data());
        }
    }

    double FBand;
    TImageFacts FFacts;
    TGreyRescale FRescale;
};

} // namespace

std::unique_ptr<TPlaneProcess> MakeDWMTMProcess(const TDWMTMParams& params,
                                                const TImageFacts& facts) {
    if (!IsValid(params) || DWMTMLeavesUnchanged(facts)) return nullptr;
    return std::make_unique<TDWMTMProcess>(params, facts);
}

} // namespace qv
