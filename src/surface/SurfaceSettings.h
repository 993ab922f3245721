#pragma once
// What the surface plot window lets the user choose: chart type, rendering, height, colouring,
// light and material. One record, its starting values written once; the window starts from them
// on every use.
#include <array>

namespace qv {

struct TColourF {
    float Red = 0, Green = 0, Blue = 0;
    bool operator==(const TColourF&) const = default;
};

enum class TChartType { SmoothSurface, Stepped, Tower };
enum class TRendering { SmoothShading, FlatShading, Wireframe };
enum class TColouring { Polygon, Vertex, Palette };
// The order of the palette list.
enum class TSurfaceRamp { GreenToRed, Fire, Rainbow, Chroma };

constexpr int MinPlotHeight = 10, MaxPlotHeight = 35;
constexpr int MinLightPosition = -100, MaxLightPosition = 100;

struct TSurfaceSettings {
    TChartType ChartType = TChartType::SmoothSurface;
    TRendering Rendering = TRendering::SmoothShading;
    int Height = 25;
    bool ShowGrid = false;
    bool ShowAxes = true;
    TColourF Background{0.5f, 0.6f, 0.7f};
    TColourF AxesColour{1, 1, 1};
    TColouring Colouring = TColouring::Polygon;
    TColourF PolygonColour{0.2f, 0.8f, 1.0f};
    std::array<TColourF, 4> VertexColours{
        {{0.2f, 0.8f, 1.0f}, {0.6f, 0.7f, 1.0f}, {0.7f, 0.9f, 1.0f}, {0.7f, 0.8f, 1.0f}}};
    TSurfaceRamp Ramp = TSurfaceRamp::GreenToRed;
    int Shininess = 50; // the slider, 0...100
    int LightX = -2, LightY = 34, LightZ = 45;
    bool ShowLight = true;
    TColourF Specular{1, 1, 1};
    TColourF Diffuse{1, 1, 1};
    TColourF Ambient{0.3f, 0.3f, 0.3f};
    bool operator==(const TSurfaceSettings&) const = default;
};

// The material of both faces; ambient and diffuse give way to the vertex colours while colour
// material is on, as it always is here.
constexpr TColourF MaterialAmbient{1, 1, 1}, MaterialDiffuse{1, 1, 1},
    MaterialSpecular{0.6f, 0.6f, 0.6f};

// The material's specular exponent for the slider: round(100 - slider), more slider, more shine.
int SpecularExponent(int shininess);

} // namespace qv
