#pragma once
// Median / Mean Filter: every pixel replaced by the median or the mean of the n x n window
// around it (n odd, 3 … 11), the image's edge samples repeated outside it.
//
// Median: the sample at index n² div 2 of the window in ascending order (NaN below every number),
// so a grey result is always one of the image's own samples. Colour channels are filtered
// separately, as 16-bit values (rounded, ties to even). Mean, grey: the sum of the n² samples in
// double precision (the window's rows top to bottom, each left to right) over n²; colour: the sum
// of the rounded channel values over n², in single precision.
//
// Results keep the data's levels: a flat patch comes back as its own value, whatever the rest of
// the image holds. The preview shows grey results over the image's display range, colour ones as
// ColourDisplay does.
//
// Conventions: facts describe the image the planes were filled from; exactly one of grey and
// colour is given, the one of the image's kind. The planes are only read, except by
// RunMedianFilter. Rows are counted from the top.
#include "adjust/PlaneProcess.h"
#include "core/Progress.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace qv {

struct TMedianParams {
    int FilterType = 0; // 0 median, 1 mean
    int Size = 3;       // n: odd, 3 … 11
    bool operator==(const TMedianParams&) const = default;
};

bool IsValid(const TMedianParams& params);

// The filter's rows for one pass over one plane: the worker values and the preview bytes of any
// band of rows. Keeps its buffers from call to call; one object per thread. Each call converts
// the rows its windows read (the band and n div 2 rows either side) anew, so bands of a few
// dozen rows waste little.
class TMedianFilterRows {
public:
    // Parameters that are not valid, or planes that do not match the facts, give rows that do
    // nothing.
    TMedianFilterRows(const TMedianParams& params, const TImageFacts& facts,
                      const TDataContainer* grey, const TDataContainerRGB* colour);
    ~TMedianFilterRows();
    TMedianFilterRows(TMedianFilterRows&&) noexcept;
    TMedianFilterRows& operator=(TMedianFilterRows&&) noexcept;

    // The values the worker stores for rows first … last - 1: Width floats per grey row,
    // 3 x Width per colour row, row after row into out.
    void Values(int first, int last, float* out);
    // The preview's display bytes (blue, green, red per pixel) of rows first … last - 1: row
    // first at bgr, the next stride bytes further.
    void Display(int first, int last, std::uint8_t* bgr, std::ptrdiff_t stride);

private:
    class TImpl;
    std::unique_ptr<TImpl> FImpl;
};

// The whole image on the program's threads, into a new plane that then takes the given one's
// place (ReplacePlane.h). Progress counts rows. False, the plane unchanged, when cancelled, when
// memory could not be had or for invalid parameters.
bool RunMedianFilter(const TMedianParams& params, const TImageFacts& facts, TDataContainer* grey,
                     TDataContainerRGB* colour, const TProgress& progress);

} // namespace qv
