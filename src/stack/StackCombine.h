#pragma once
// The combination of Align and Stack: the values the frames give one pixel made into one value,
// in single precision.
//
// - "Clip highest value" first sorts the values ascending and drops the largest.
// - Add: the sum of the values (in frame order, or ascending after the clip); Mean: that sum / n.
// - Median: the sorted value at index (n - 1) div 2, counted from 0: the lower of the two middle
//   values for an even count, the middle one for an odd count.
// - Sigma Clip: sorted ascending; m and s (the standard deviation with the count as divisor) of
//   the lowest n - 1 values (of the one value when n is 1); then up to three passes: when s is 0
//   the result is m; otherwise the values strictly between m - k·s and m + k·s are kept and give
//   the new m and s. After the third pass the mean of the values kept, 0 when none were.
// - No values (n = 0, or 1 before the clip) give 0.
#include <vector>

namespace qv {

enum class TStackMethod { Add, Mean, Median, SigmaClip };

struct TStackParams {
    TStackMethod Method = TStackMethod::Add;
    float Sigma = 3;          // k, 0 … 15
    int Region = 128;         // a, the side of the sample region: 128, 256 or 512
    int Noise = 0;            // T, 0 … 10: samples below T x the region's mean count as 0
    bool ClipHighest = false; // drop the largest value at each pixel
    bool operator==(const TStackParams&) const = default;
};

bool IsValid(const TStackParams& params);

// One pixel: values[0 … n - 1] in frame order; they are sorted in place where the method sorts.
float Combine(float* values, int n, const TStackParams& params);

// Many pixels at once: column j of the rows (row f holding frame f's values, count of them) gives
// out[j]; the same results as Combine, bit for bit. The rows are sorted in place down each column
// where the method sorts.
void CombineColumns(std::vector<float*>& rows, int count, const TStackParams& params, float* out);

} // namespace qv
