/*
 * Turns a height field into the arrays a surface plot is drawn from, and into the lines and labels
 * of its axes. BuildPlotGeometry uses a TPlotBuilder once: it walks the cells row by row and
 * appends a quad per cell to the surface and the grid, plus four walls to the surface for towers.
 * Vertices, normals and colours of the surface are pushed together, so equal positions in the
 * three arrays belong to the same corner. BuildAxes needs only the field and the yaw, which
 * decides where the upright planes and the labels stand.
 */
#include "SurfaceGeometry.h"

#include "view/NumberText.h"

#include <cmath>

namespace qv {

namespace {

struct TCorner {
    int Col, Row;
};

TColourF Fraction(const TRGB8& c) {
    return {c.Red / 255.0f, c.Green / 255.0f, c.Blue / 255.0f};
}

void Push(std::vector<float>& to, float a, float b, float c) {
    to.insert(to.end(), {a, b, c});
}
void Push(std::vector<float>& to, const TColourF& c) {
    Push(to, c.Red, c.Green, c.Blue);
}

// The cell's corners in drawing order.
std::array<TCorner, 4> CellCorners(int col, int row) {
    // Other code relies on this order: corner 0, the far one at (col + 1, row + 1), gives flat
    // cells their height, and corner 2, the cell's own point, gives tower walls their colour.
    return {{{col + 1, row + 1}, {col + 1, row}, {col, row}, {col, row + 1}}};
}

class TPlotBuilder {
public:
    // Keeps references only, so the field, settings and palette must outlive the builder.
    TPlotBuilder(const THeightField& field, const TSurfaceSettings& settings,
                 const TSurfacePalette& palette)
        : F(field), S(settings), P(palette) {}

    TPlotGeometry Build() {
        // Cells lie between points, so there is one fewer each way, and both counts must be at
        // least 1. A tower is a top and four walls: 3 x 3 points give 4 cells and 20 quads.
        const std::size_t cells = std::size_t(F.Columns - 1) * (F.Rows - 1);
        const std::size_t quads = S.ChartType == TChartType::Tower ? 5 * cells : cells;
        Reserve(G.Surface, quads, true);
        Reserve(G.Grid, cells, false);
        for (int row = 0; row + 1 < F.Rows; ++row)
            for (int col = 0; col + 1 < F.Columns; ++col) Cell(col, row);
        // A member is not moved by a plain return, so the move is spelled out. It empties the
        // builder, which therefore serves for one Build.
        return std::move(G);
    }

private:
    static void Reserve(TQuadArrays& a, std::size_t quads, bool shaded) {
        // Four corners of three floats each make 12 per quad.
        a.Vertices.reserve(12 * quads);
        if (!shaded) return;
        a.Normals.reserve(12 * quads);
        a.Colours.reserve(12 * quads);
    }

    TColourF CornerColour(int corner, float height) const {
        switch (S.Colouring) {
        case TColouring::Vertex:
            return S.VertexColours[corner];
        case TColouring::Palette:
            return Fraction(P[PaletteIndex(height, F.Height)]);
        case TColouring::Polygon:
            break;
        }
        // Outside the switch, so that every path returns a colour.
        return S.PolygonColour;
    }

    void Cell(int col, int row) {
        const std::array<TCorner, 4> corners = CellCorners(col, row);
        // Stepped cells and towers stand at the height of their first corner.
        const bool flat = S.ChartType != TChartType::SmoothSurface;
        const float top = F.At(corners[0].Col, corners[0].Row);
        std::array<TColourF, 4> colours;
        for (int k = 0; k < 4; ++k) {
            const TCorner c = corners[k];
            const float h = flat ? top : F.At(c.Col, c.Row);
            colours[k] = CornerColour(k, h);
            const float x = F.X(c.Col), z = F.Z(c.Row);
            Push(G.Surface.Vertices, x, h, z);
            Push(G.Grid.Vertices, x, h, z);
            // Normals come from the field's points for flat tops too, so these are shaded by the
            // slope of the field and not as level faces.
            const float* n = F.NormalAt(c.Col, c.Row);
            Push(G.Surface.Normals, n[0], n[1], n[2]);
            Push(G.Surface.Colours, colours[k]);
        }
        if (S.ChartType == TChartType::Tower) Walls(col, row, top, colours[2]);
    }

    void Wall(const std::array<float, 12>& corners, float nx, float nz, const TColourF& colour) {
        G.Surface.Vertices.insert(G.Surface.Vertices.end(), corners.begin(), corners.end());
        for (int k = 0; k < 4; ++k) {
            Push(G.Surface.Normals, nx, 0, nz);
            Push(G.Surface.Colours, colour);
        }
    }

    void Walls(int col, int row, float top, const TColourF& colour) {
        // Walls run from height 0 up to the top, whatever the neighbouring towers' heights.
        const float x0 = F.X(col), x1 = F.X(col + 1), z0 = F.Z(row), z1 = F.Z(row + 1);
        for (const float x : {x0, x1})
            Wall({x, 0, z0, x, top, z0, x, top, z1, x, 0, z1}, -1, 0, colour);
        for (const float z : {z0, z1})
            Wall({x0, 0, z, x1, 0, z, x1, top, z, x0, top, z}, 0, 1, colour);
    }

    const THeightField& F;
    const TSurfaceSettings& S;
    const TSurfacePalette& P;
    TPlotGeometry G;
};

void Line(std::vector<float>& lines, float x0, float y0, float z0, float x1, float y1, float z1) {
    lines.insert(lines.end(), {x0, y0, z0, x1, y1, z1});
}

// The outline of a rectangle through four points given as (x, y, z) triples.
void Outline(std::vector<float>& lines, const std::array<std::array<float, 3>, 4>& p) {
    for (int k = 0; k < 4; ++k) {
        const auto& a = p[k];
        // The modulo joins the last point back to the first.
        const auto& b = p[(k + 1) % 4];
        Line(lines, a[0], a[1], a[2], b[0], b[1], b[2]);
    }
}

} // namespace

int PlotBuildFault(TChartType type) {
    switch (type) {
    case TChartType::Stepped:
        return 9007;
    case TChartType::Tower:
        return 9008;
    case TChartType::SmoothSurface:
        break;
    }
    return 9006;
}

int PaletteIndex(float height, int plotHeight) {
    // Scales 0 … plotHeight to 0 … 255: height 50 of 100 gives 127.5, which rounds to the even 128
    // in the default mode.
    const long double index = std::nearbyint(static_cast<long double>(height) * 255 / plotHeight);
    // Written as a negation so that NaN, which fails every comparison, also gives 0 and never
    // reaches the conversion to int.
    if (!(index >= 0)) return 0;
    return index > 255 ? 255 : int(index);
}

TPlotGeometry BuildPlotGeometry(const THeightField& field, const TSurfaceSettings& settings,
                                const TSurfacePalette& palette) {
    return TPlotBuilder(field, settings, palette).Build();
}

TAxesGeometry BuildAxes(const THeightField& field, double yaw) {
    // The far edges stop one cell short of the half size, since n points span n - 1 cells: with
    // cell size 2 and 10 columns, x runs from -10 to 8.
    const float s = float(field.CellSize);
    const float hx = float(field.CellSize * field.Columns / 2);
    const float hz = float(field.CellSize * field.Rows / 2);
    const float top = float(field.Height);
    TAxesGeometry axes;
    std::vector<float>& lines = axes.Lines;
    Outline(lines, {{{-hx, 0, -hz}, {-hx, 0, hz - s}, {hx - s, 0, hz - s}, {hx - s, 0, -hz}}});

    // Yaw is expected from 0 up to 360. At 30 the planes stand at z = -hz and x = hx - s; at 200
    // both have changed to the opposite edges.
    const float back = yaw < 90 || yaw >= 270 ? -hz : hz - s;
    Outline(lines, {{{-hx, 0, back}, {hx - s, 0, back}, {hx - s, top, back}, {-hx, top, back}}});
    const float side = yaw >= 180 ? -hx : hx - s;
    Outline(lines, {{{side, 0, -hz}, {side, 0, hz - s}, {side, top, hz - s}, {side, top, -hz}}});
    // These heights match labels 1 to 3 below; labels 0 and 4 fall on the outlines' own edges.
    for (const float share : {0.25f, 0.5f, 0.75f}) {
        const float y = share * top;
        Line(lines, -hx, y, back, hx - s, y, back);
        Line(lines, side, y, -hz, side, y, hz - s);
    }

    // In each quarter the labels stand on the free upright edge of one plane, not on the edge the
    // two share. At yaw 30 that is the side plane's edge at z = hz - s.
    float lx, lz;
    if (yaw < 90) {
        lx = hx - s, lz = hz - s;
    } else if (yaw < 180) {
        lx = -hx, lz = hz - s;
    } else if (yaw < 270) {
        lx = -hx, lz = -hz;
    } else {
        lx = hx - s, lz = -hz;
    }
    // Widened before subtracting, so the difference is not limited by the field's own type.
    const long double range = static_cast<long double>(field.Maximum) - field.Minimum;
    for (int k = 0; k < 5; ++k) {
        // Five even steps: a minimum of 10 and a maximum of 30 give 10, 15, 20, 25 and 30. A flat
        // field gives the same value five times.
        const long double value = field.Minimum + range * k / 4;
        axes.Labels[k] = {FixedText(double(value), 2), lx, top * k / 4.0f, lz};
    }
    return axes;
}

} // namespace qv
