#pragma once
// The selected rectangle as a height field: the samples of the selection (at most 128 on the
// longer side, resampled above that), their heights scaled to the plot's height and the normals
// that light them. The grid is always 32 plot units wide.
#include "core/DataContainer.h"

#include <optional>
#include <vector>

namespace qv {

class TFImage;

struct TGridSize {
    int Columns = 0, Rows = 0;
    bool operator==(const TGridSize&) const = default;
};

// The grid of a selection dx x dy pixels (corner to corner): as it is up to 128 on both sides,
// else the longer side 128 and the shorter in proportion.
TGridSize GridSizeFor(int dx, int dy);

struct TSurfaceGrid {
    TDataContainer Samples{0, 0};
    double CellSize = 0; // 32 / columns
    float Maximum = 0;
};

// The samples of the rectangle between two corners (image pixels, any order; limited to the
// image): grey values, or (red + green + blue) / 3 of a colour image. Empty (no samples) when the
// rectangle has no width or height or memory cannot be had.
TSurfaceGrid SampleSelection(const TFImage& image, int x1, int y1, int x2, int y2);

// Heights and normals of a grid, point (col, row) at col + row * Columns.
struct THeightField {
    int Columns = 0, Rows = 0;
    double CellSize = 0;
    int Height = 0;        // the height setting: heights run 0...Height
    float Minimum = 0, Maximum = 0;
    std::vector<float> Heights;
    std::vector<float> Normals; // x, y, z per point, unit length

    float At(int col, int row) const { return Heights[col + std::size_t(row) * Columns]; }
    const float* NormalAt(int col, int row) const {
        return Normals.data() + 3 * (col + std::size_t(row) * Columns);
    }
    // Plot coordinates of a grid column and row.
    float X(int col) const { return float(col * CellSize - Columns / 2.0 * CellSize); }
    float Z(int row) const { return float(row * CellSize - Rows / 2.0 * CellSize); }
};

// The height field of a grid for a height setting; none when the grid has no cell (fewer than two
// columns or rows) or its samples are all equal, which leave nothing to scale.
std::optional<THeightField> MakeHeightField(const TSurfaceGrid& grid, int height);

} // namespace qv
