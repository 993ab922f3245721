#include "BackgroundLevel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace qv {

TSampleRange SampleRange(const TDataContainer& plane) {
    const int w = plane.Width(), h = plane.Height();
    if (w < 1 || h < 1) return {};
    float mn = INFINITY, mx = -INFINITY;
    for (int y = 0; y < h; ++y) {
        const float* row = plane.Row(y);
        for (int x = 0; x < w; ++x) {
            mn = std::min(mn, row[x]); // std::min/max keep the first argument against a NaN
            mx = std::max(mx, row[x]);
        }
    }
    if (mn > mx) return {}; // nothing but NaN
    return {mn, mx};
}

double BackgroundLevel(const TDataContainer& plane, const TSampleRange& range) {
    const double scale = range.Max > 0 ? BackgroundSteps / static_cast<double>(range.Max) : 1;
    std::vector<std::int64_t> counts(BackgroundSteps + 1, 0);
    const int w = plane.Width(), h = plane.Height();
    for (int y = 0; y < h; ++y) {
        const float* row = plane.Row(y);
        for (int x = 0; x < w; ++x) {
            const double v = row[x] > 0 ? row[x] : 0; // NaN counts as 0 too
            const double step = std::nearbyint(scale * v);
            // Only a sample above the maximum (none, with the plane's own range) could pass it.
            counts[static_cast<std::size_t>(std::min<double>(step, BackgroundSteps))] += 1;
        }
    }
    const std::int64_t peak = *std::max_element(counts.begin(), counts.end());
    int i = 0;
    while (i < BackgroundSteps - 2 && !(counts[static_cast<std::size_t>(i)] >= 0.25 * peak &&
                                        counts[static_cast<std::size_t>(i)] != 0))
        ++i;
    return (i + 1) / scale * 0.99;
}

} // namespace qv
