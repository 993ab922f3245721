/*
 * Runs a row function over an image in parallel, either into a new float plane or into bytes of an
 * existing bitmap. Rows are computed on several threads at once, so the row function must allow
 * concurrent calls; each call writes only its own row.
 */
#include "CombineRows.h"

#include "core/ParallelRows.h"

#include <algorithm>
#include <vector>

namespace qv {

std::unique_ptr<TDataContainerRGB> CombineImage(int width, int height, const TCombineRow& row,
                                                const TProgress& progress) {
    auto plane = std::make_unique<TDataContainerRGB>(width, height);
    if (!plane->Ok()) return nullptr;
    bool stopped = false;
    ChunkedRows(
        height, width, HardwareThreads(), [&](int y) { row(y, 0, width, plane->Row(y)); },
        [&](int, int last) { progress.Count(last + 1, height); },
        [&] { return !(stopped = progress.Cancelled()); });
    if (stopped) return nullptr;
    return plane;
}

bool CombinePreview(const TCombineRow& row, const TPixelArea& area, TScreenBitmap& bitmap,
                    const TProgress& progress) {
    const int left = std::max(0, area.Left), right = std::min(bitmap.Width(), area.Right);
    const int top = std::max(0, area.Top), bottom = std::min(bitmap.Height(), area.Bottom);
    // Nothing to draw counts as done, not as cancelled.
    if (left >= right || top >= bottom) return true;
    const int w = right - left;
    bool stopped = false;
    ChunkedRows(
        bottom - top, w, HardwareThreads(),
        [&](int i) {
            // One buffer per thread, kept between rows to save allocations; resized every time
            // because the width can change between calls.
            thread_local std::vector<float> rgb;
            rgb.resize(static_cast<std::size_t>(3) * w);
            const int y = top + i;
            row(y, left, right, rgb.data());
            std::uint8_t* d = bitmap.Row(y) + 3 * left;
            for (int x = 0; x < w; ++x, d += 3) {
                // The row function gives red first and the bitmap wants blue first. The cast does
                // not clamp, so values must already lie in 0 … 255.
                d[0] = static_cast<std::uint8_t>(rgb[3 * x + 2]);
                d[1] = static_cast<std::uint8_t>(rgb[3 * x + 1]);
                d[2] = static_cast<std::uint8_t>(rgb[3 * x]);
            }
        },
        [&](int, int last) { progress.Count(last + 1, bottom - top); },
        [&] { return !(stopped = progress.Cancelled()); });
    return !stopped;
}

} // namespace qv
