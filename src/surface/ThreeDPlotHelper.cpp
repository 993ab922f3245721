/*
 * Turns a rectangle of an image into a lit height field in two steps. SampleSelection puts the
 * corners in order, limits them to the image, lets GridSizeFor choose the grid and reads one value
 * per grid point. MakeHeightField then scales those values to the height setting and derives a
 * normal per point from neighbouring heights. An empty grid from the first step has fewer than two
 * columns, so the second step answers it with no field.
 */
#include "ThreeDPlotHelper.h"

#include "core/fimage.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qv {

namespace {

constexpr int LongestSide = 128;
constexpr double PlotWidth = 32;

int Limit(int v, int high) {
    // An image without pixels gives a high of -1; std::clamp needs low <= high, so the upper bound
    // is raised to 0.
    return std::clamp(v, 0, std::max(high, 0));
}

float SampleAt(const TFImage& image, bool colour, int x, int y) {
    if (!colour) return static_cast<float>(image.GetValue(x, y));
    TRGB16 rgb;
    image.GetRGB(x, y, rgb);
    // The cast comes first, so the sum and the division run in floating point: 1, 2, 2 gives
    // 1.667, not 1.
    return static_cast<float>((static_cast<long double>(rgb.Red) + rgb.Green + rgb.Blue) / 3);
}

// Limits v to low...high, NaN to low.
float Clamp(float v, float low, float high) {
    if (!(v >= low)) return low;
    return v > high ? high : v;
}

// Divides by the length, so n must not be zero; the caller keeps n[1] at 1 before the call.
void Normalise(float* n) {
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (int k = 0; k < 3; ++k) n[k] /= length;
}

} // namespace

TGridSize GridSizeFor(int dx, int dy) {
    if (dx <= LongestSide && dy <= LongestSide) return {dx, dy};
    // 300 x 200 gives 128 x 85 (85.33 rounded). A very thin selection can round to 0: 300 x 1
    // gives 0.43, hence 0 rows, which SampleSelection answers with an empty grid.
    if (dy < dx) return {LongestSide, int(std::nearbyint(double(dy) / dx * LongestSide))};
    if (dx < dy) return {int(std::nearbyint(double(dx) / dy * LongestSide)), LongestSide};
    return {LongestSide, LongestSide};
}

TSurfaceGrid SampleSelection(const TFImage& image, int x1, int y1, int x2, int y2) {
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    x1 = Limit(x1, image.Width - 1);
    x2 = Limit(x2, image.Width - 1);
    y1 = Limit(y1, image.Height - 1);
    y2 = Limit(y2, image.Height - 1);
    const int dx = x2 - x1, dy = y2 - y1;
    const TGridSize size = GridSizeFor(dx, dy);
    TSurfaceGrid grid;
    if (size.Columns <= 0 || size.Rows <= 0) return grid;
    TDataContainer samples(size.Columns, size.Rows);
    if (!samples.Ok()) return grid;

    const bool colour = !image.IsGrey;
    const bool direct = size.Columns == dx && size.Rows == dy;
    const double sx = double(dx) / size.Columns, sy = double(dy) / size.Rows;
    float maximum = -std::numeric_limits<float>::infinity();
    for (int i = 0; i < size.Rows; ++i) {
        float* row = samples.Row(i);
        const int y = direct ? y1 + i : int(std::nearbyint(y1 + i * sy));
        for (int j = 0; j < size.Columns; ++j) {
            // Resampled columns are read at the far edge of their step, rows at the near edge.
            // With dx = 256 the step is 2, so the columns lie at x1 + 2 to x1 + 256, which is x2
            // and still inside the image.
            const int x = direct ? x1 + j : int(std::nearbyint(x1 + (j + 1) * sx));
            row[j] = SampleAt(image, colour, x, y);
            // A NaN fails the comparison and is passed over; with nothing but NaN the maximum
            // stays at minus infinity.
            if (row[j] > maximum) maximum = row[j];
        }
    }
    grid.Samples.Swap(samples);
    grid.CellSize = PlotWidth / size.Columns;
    grid.Maximum = maximum;
    return grid;
}

std::optional<THeightField> MakeHeightField(const TSurfaceGrid& grid, int height) {
    const int nx = grid.Samples.Width(), ny = grid.Samples.Height();
    if (nx < 2 || ny < 2) return std::nullopt;
    float minimum = std::numeric_limits<float>::infinity();
    float maximum = -minimum;
    for (int row = 0; row < ny; ++row)
        for (int col = 0; col < nx; ++col) {
            const float v = grid.Samples.GetValue(col, row);
            if (v < minimum) minimum = v;
            if (v > maximum) maximum = v;
        }
    // Written as a negated test so that it also catches a grid of NaN alone, where minimum is
    // still plus infinity and maximum minus infinity. Past this line the range is above zero and
    // can be divided by.
    if (!(maximum > minimum)) return std::nullopt;

    THeightField field;
    field.Columns = nx;
    field.Rows = ny;
    field.CellSize = grid.CellSize;
    field.Height = height;
    field.Minimum = minimum;
    field.Maximum = maximum;
    field.Heights.resize(std::size_t(nx) * ny);
    const long double range = static_cast<long double>(maximum) - minimum;
    for (int row = 0; row < ny; ++row)
        for (int col = 0; col < nx; ++col) {
            // With samples from 100 to 300 and a height of 10, a sample of 200 becomes (200 - 100)
            // * 10 / 200 = 5.
            const long double v = grid.Samples.GetValue(col, row);
            // A NaN sample lies flat on the floor.
            field.Heights[col + std::size_t(row) * nx] =
                Clamp(static_cast<float>((v - minimum) * height / range), 0, float(height));
        }

    field.Normals.resize(3 * field.Heights.size());
    for (int row = 0; row + 1 < ny; ++row)
        for (int col = 0; col + 1 < nx; ++col) {
            float* n = field.Normals.data() + 3 * (col + std::size_t(row) * nx);
            const float h = field.At(col, row);
            // The normal leans towards the lower neighbour: a height of 2 with 1 to the right and
            // 2 in the next row gives (1, 1, 0), normalised to about (0.71, 0.71, 0).
            n[0] = h - field.At(col + 1, row);
            n[1] = 1;
            n[2] = h - field.At(col, row + 1);
            Normalise(n);
        }
    // The last column and row have no neighbour beyond them: they take those before them.
    for (int row = 0; row + 1 < ny; ++row)
        std::copy_n(field.NormalAt(nx - 2, row), 3,
                    field.Normals.data() + 3 * (nx - 1 + std::size_t(row) * nx));
    // Copies a whole row, its last column included, so it has to follow the loop that fills that
    // column.
    std::copy_n(field.NormalAt(0, ny - 2), 3 * std::size_t(nx),
                field.Normals.data() + 3 * std::size_t(ny - 1) * nx);
    return field;
}

} // namespace qv
