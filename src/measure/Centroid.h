#pragma once
// The grey samples photometry measures, and the centroid of the star around a clicked pixel.
// Centroids use the pixel-centre convention: pixel x spans x to x + 1, its centre is x + 0.5.
#include <cstddef>
#include <limits>
#include <optional>
#include <vector>

namespace qv {

class TFImage;

// The grey samples as stored (16-bit samples unsigned), row 0 at the top.
struct TGreyPlane {
    int Width = 0;
    int Height = 0;
    std::vector<float> Samples;
    // Samples at or above this are saturated: the largest 16-bit value; float data has none.
    float Saturation = std::numeric_limits<float>::infinity();

    float At(int x, int y) const { return Samples[static_cast<std::size_t>(y) * Width + x]; }
};

// The samples of a 16-bit or 32-bit grey image; an empty plane for any other kind.
TGreyPlane GreyPlaneOf(const TFImage& image);

struct TCentroid {
    float CX = 0;
    float CY = 0;
};

// The weighted centre of the samples above 1.075 times the mean of the border of the box of
// radius r about (x, y). None when the box leaves the plane or no sample carries weight.
std::optional<TCentroid> Centroid(const TGreyPlane& plane, int x, int y, float r);

} // namespace qv
