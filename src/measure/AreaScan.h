#pragma once
// Reading the samples of a rectangle of an image, clipped to the image, in the forms the
// statistics need. Integer kinds are summed exactly (and on both cores, which cannot change an
// integer sum); float samples are visited in row order so their double sums are reproducible.
#include "Statistics.h"

#include <array>
#include <cstdint>
#include <vector>

namespace qv {

// The bin of a grey sample for a histogram of 256 bins over 0 … maximum: round(v x scale), with
// negative and NaN samples in bin 0.
int GreyBin(double v, double scale);

// Exact sums of integer levels. Minimum and Maximum are meaningful only when Count > 0.
struct TLevelSums {
    std::uint64_t Count = 0;
    std::uint64_t Sum = 0;
    std::uint64_t SumSquares = 0;
    std::uint32_t Minimum = 0xFFFFFFFFu;
    std::uint32_t Maximum = 0;

    void Add(const TLevelSums& other);
};

struct TFloatExtremes {
    bool Found = false; // false when the area holds no number
    double Minimum = 0;
    double Maximum = 0;
};

// Per channel (R, G, B) the count of each level: 256 levels for RGB24, 65536 for RGB48, none for
// other kinds.
using TColourLevels = std::array<std::vector<std::uint64_t>, 3>;

class TAreaScan {
public:
    TAreaScan(const TArea& area, const TFImage& image);

    long long Pixels() const { return static_cast<long long>(FWidth) * FHeight; }

    // Grey16 samples; any other kind reads as 0 for every pixel.
    TLevelSums Grey16Sums() const;
    // 65536 counts, one per Grey16 level; other kinds count every pixel at level 0.
    std::vector<std::uint64_t> Grey16Levels() const;

    // Grey32 only. NaN samples are skipped.
    TFloatExtremes FloatExtremes() const;
    // Grey32 samples counted in the 256 bins round(v x scale); negative samples in bin 0, blank
    // (NaN) samples in none.
    std::array<std::uint64_t, 256> FloatBins(double scale) const;
    // Grey32 samples in row order, left to right.
    template <class Visit>
    void ForEachFloat(Visit visit) const;

    // RGB24 and RGB48; other kinds count the pixels and sum nothing.
    std::array<TLevelSums, 3> ColourSums() const;
    TColourLevels ColourLevels() const;

private:
    const std::uint8_t* RowAt(int y) const; // the area's first pixel of its row y
    const float* FloatRow(int y) const { return reinterpret_cast<const float*>(RowAt(y)); }

    const TFImage& FImage;
    int FLeft = 0;
    int FTop = 0;
    int FWidth = 0;
    int FHeight = 0;
};

template <class Visit>
void TAreaScan::ForEachFloat(Visit visit) const {
    for (int y = 0; y < FHeight; ++y) {
        const float* row = FloatRow(y);
        for (int x = 0; x < FWidth; ++x) visit(row[x]);
    }
}

} // namespace qv
