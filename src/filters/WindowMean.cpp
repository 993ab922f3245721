#include "WindowMean.h"

namespace qv {

void WindowSums(const std::int16_t* const* rows, int n, int width, std::int32_t* sums,
                std::int32_t* columns) {
    const int count = width + n - 1;
    for (int u = 0; u < count; ++u)
        columns[u] = 32768 * n;
    for (int j = 0; j < n; ++j) {
        const std::int16_t* row = rows[j];
        for (int u = 0; u < count; ++u)
            columns[u] += row[u];
    }
    // Integers: sliding the window changes nothing in the sums.
    std::int32_t sum = 0;
    for (int i = 0; i < n; ++i)
        sum += columns[i];
    sums[0] = sum;
    for (int x = 1; x < width; ++x) {
        sum += columns[x + n - 1] - columns[x - 1];
        sums[x] = sum;
    }
}

void OrderedWindowSums(const float* const* rows, int n, int width, double* sums) {
    for (int x = 0; x < width; ++x)
        sums[x] = 0;
    // Each output's sum gets its samples in the window's order; many outputs at once.
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const float* row = rows[j] + i;
            for (int x = 0; x < width; ++x)
                sums[x] += row[x];
        }
}

} // namespace qv
