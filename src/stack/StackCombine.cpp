/*
 * Combines the samples that several frames hold for the same pixels into one output row, by sum,
 * mean, median or sigma clipping. CombineColumns does the work on one row pointer a frame; where
 * order matters it first sorts each column in place, so the input rows are then overwritten.
 * Combine is the case of a single column.
 */
#include "StackCombine.h"

#include "core/Avx2Clones.h"

#include <cmath>
#include <utility>

namespace qv {

namespace {

// Batcher's odd-even merge network for the next power of two, keeping the comparators of the
// first n wires: the wires past n would hold +infinity, which no comparator moves down.
std::vector<std::pair<int, int>> SortingNetwork(int n) {
    // For n = 3 the side is 4 and the comparators kept are (0,1), (0,2) and (1,2); those that
    // reach wire 3 are dropped.
    int side = 1;
    while (side < n)
        side *= 2;
    std::vector<std::pair<int, int>> network;
    for (int p = 1; p < side; p *= 2)
        for (int k = p; k >= 1; k /= 2)
            for (int j = k % p; j + k < side; j += 2 * k)
                for (int i = 0; i < k && i + j + k < side; ++i)
                    if ((i + j) / (2 * p) == (i + j + k) / (2 * p) && i + j + k < n)
                        network.emplace_back(i + j, i + j + k);
    return network;
}

// Each column sorted ascending down the rows.
QV_AVX2_CLONES void CompareExchange(float* low, float* high, int count) {
    for (int j = 0; j < count; ++j) {
        const float a = low[j], b = high[j];
        // If either value is not a number the comparison fails and both stay where they are.
        low[j] = b < a ? b : a;
        high[j] = b < a ? a : b;
    }
}

QV_AVX2_CLONES void AddRow(float* sum, const float* row, int count) {
    for (int j = 0; j < count; ++j)
        sum[j] += row[j];
}

float Mean(const float* v, int n) {
    float sum = 0;
    for (int i = 0; i < n; ++i)
        sum += v[i];
    return sum / static_cast<float>(n);
}

// Divides by n, not n - 1, so a single value gives 0.
float Deviation(const float* v, int n, float mean) {
    float sum = 0;
    for (int i = 0; i < n; ++i)
        sum += (v[i] - mean) * (v[i] - mean);
    return std::sqrt(sum / static_cast<float>(n));
}

// v sorted ascending; v is overwritten by the values each pass keeps.
float SigmaClip(float* v, int n, float k) {
    // The largest value is left out of the first limits but still tested against them. For 10, 11,
    // 12, 100 and k = 3, the mean 11 and deviation 0.816 give limits of about 8.55 and 13.45, so
    // 100 goes and 11 results.
    const int first = n > 1 ? n - 1 : n;
    float m = Mean(v, first);
    float s = Deviation(v, first, m);
    for (int pass = 0; pass < 3; ++pass) {
        // With no spread the strict comparisons below would reject even values equal to the mean.
        if (s == 0) return m;
        const float low = m - k * s, high = m + k * s;
        int kept = 0;
        for (int i = 0; i < n; ++i)
            if (low < v[i] && v[i] < high) v[kept++] = v[i];
        if (kept == 0) return 0;
        n = kept;
        m = Mean(v, n);
        s = Deviation(v, n, m);
    }
    return m;
}

} // namespace

bool IsValid(const TStackParams& params) {
    return params.Sigma >= 0 && params.Sigma <= 15 &&
           (params.Region == 128 || params.Region == 256 || params.Region == 512) &&
           params.Noise >= 0 && params.Noise <= 10;
}

float Combine(float* values, int n, const TStackParams& params) {
    std::vector<float*> rows(n);
    for (int f = 0; f < n; ++f)
        rows[f] = values + f;
    float out = 0;
    CombineColumns(rows, 1, params, &out);
    return out;
}

// For Add and Mean, out is zeroed before the rows are read, so it must not be one of them.
void CombineColumns(std::vector<float*>& rows, int count, const TStackParams& params, float* out) {
    const int frames = static_cast<int>(rows.size());
    const bool sorts = params.ClipHighest || params.Method == TStackMethod::Median ||
                       params.Method == TStackMethod::SigmaClip;
    if (sorts)
        for (const auto& [a, b] : SortingNetwork(frames))
            CompareExchange(rows[a], rows[b], count);
    // After sorting, the highest values lie in the last row, which is simply not read; a single
    // frame then leaves nothing and gives 0.
    const int n = params.ClipHighest ? frames - 1 : frames;
    if (n <= 0) {
        for (int j = 0; j < count; ++j)
            out[j] = 0;
        return;
    }
    switch (params.Method) {
    case TStackMethod::Add:
    case TStackMethod::Mean:
        for (int j = 0; j < count; ++j)
            out[j] = 0;
        for (int f = 0; f < n; ++f)
            AddRow(out, rows[f], count);
        if (params.Method == TStackMethod::Mean)
            for (int j = 0; j < count; ++j)
                out[j] /= static_cast<float>(n);
        break;
    case TStackMethod::Median:
        // An even count takes the lower middle value: row 1 of 4, with no averaging.
        for (int j = 0; j < count; ++j)
            out[j] = rows[(n - 1) / 2][j];
        break;
    case TStackMethod::SigmaClip: {
        std::vector<float> column(n);
        for (int j = 0; j < count; ++j) {
            for (int f = 0; f < n; ++f)
                column[f] = rows[f][j];
            out[j] = SigmaClip(column.data(), n, params.Sigma);
        }
        break;
    }
    }
}

} // namespace qv
