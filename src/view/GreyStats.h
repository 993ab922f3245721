#pragma once
// Grey statistics for the display-mode window: a 256-bin histogram, the exact minimum and maximum,
// and a minimum and maximum from random samples. Faults show the numbered error box.
#include "core/fimage.h"

#include <array>
#include <cstdint>

namespace qv {

struct TGreyHistogram {
    std::array<std::int64_t, 256> Counts{}; // 10000 x the number of samples in each bin
    double Minimum = 0;
    double Maximum = 0;
    double Scale = 1; // 255 / Maximum: sample value to bin number
};

struct TGreyRange {
    double Minimum = 2e32;
    double Maximum = 0;
};

// Every step-th row and column. Error 2002 on a fault.
int GreyHistogram(const TFImage& image, int step, TGreyHistogram& histogram);
// Exact; other kinds than Grey16 and Grey32 leave the starting values. Error 2004 on a fault.
int GreyMinMax(const TFImage& image, TGreyRange& range);
// From count uniformly drawn pixels. Error 2005 on a fault.
int GreySampleMinMax(const TFImage& image, int count, TGreyRange& range);

} // namespace qv
