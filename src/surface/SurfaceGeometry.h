#pragma once
// The plot's geometry as arrays the drawing code uploads as they are: quads (four corners each)
// with a normal and a colour per corner, and the axes' lines and labels.
#include "SurfacePalette.h"
#include "SurfaceSettings.h"
#include "ThreeDPlotHelper.h"

#include <array>
#include <string>
#include <vector>

namespace qv {

struct TQuadArrays {
    std::vector<float> Vertices; // x, y, z per corner, four corners per quad
    std::vector<float> Normals;  // x, y, z per corner
    std::vector<float> Colours;  // red, green, blue fractions per corner
    std::size_t Quads() const { return Vertices.size() / 12; }
};

struct TPlotGeometry {
    TQuadArrays Surface; // the top quads, then (towers) their walls
    TQuadArrays Grid;    // the top quads again, for the overlay grid (vertices only)
};

// The palette entry of a height: round(height x 255 / Height).
int PaletteIndex(float height, int plotHeight);

// One quad per cell, corners (col + 1, row + 1), (col + 1, row), (col, row), (col, row + 1), in
// the chart type and colouring chosen; towers add four walls per cell from the floor up.
TPlotGeometry BuildPlotGeometry(const THeightField& field, const TSurfaceSettings& settings,
                                const TSurfacePalette& palette);

// The error number of a plot that cannot be built, by chart type: 9006 smooth surface, 9007
// stepped, 9008 tower.
int PlotBuildFault(TChartType type);

struct TAxisLabel {
    std::string Text;
    float X = 0, Y = 0, Z = 0;
};

struct TAxesGeometry {
    std::vector<float> Lines; // x, y, z of both ends per line
    std::array<TAxisLabel, 5> Labels;
};

// The floor's outline, a back wall and a side wall with level lines at the quarters, both on the
// far side for the yaw, and the five height labels on the vertical edge nearest the viewer.
TAxesGeometry BuildAxes(const THeightField& field, double yaw);

} // namespace qv
