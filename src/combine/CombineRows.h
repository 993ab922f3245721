#pragma once
// What RGB and LRGB Combine share once their pixel is fixed: the whole image into a new colour
// plane for the result, or a part of it into a 24-bit picture for the preview. Rows run on the
// program's pool; a cancelled run stops between chunks of rows.
#include "core/DataContainer.h"
#include "core/Progress.h"
#include "core/ScreenBitmap.h"

#include <functional>
#include <memory>

namespace qv {

// Output row y, columns x0 … x1 - 1, into rgb: red, green, blue per pixel, whole numbers 0 … S.
using TCombineRow = std::function<void(int y, int x0, int x1, float* rgb)>;

// The whole width x height result in a new plane; null when cancelled or memory lacks.
std::unique_ptr<TDataContainerRGB> CombineImage(int width, int height, const TCombineRow& row,
                                                const TProgress& progress);

// Columns [Left, Right) of rows [Top, Bottom).
struct TPixelArea {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TPixelArea&) const = default;
};

// The area of the combination, clipped to the bitmap, as blue, green, red bytes in the bitmap
// (S is 255 for a preview, so the values are bytes already). Pixels outside stay as they were.
// False when cancelled (the rows done so far are written).
bool CombinePreview(const TCombineRow& row, const TPixelArea& area, TScreenBitmap& bitmap,
                    const TProgress& progress);

} // namespace qv
