#pragma once
// The samples along a line of the image, for the line plot: a whole row, a whole column, or a
// free line walked pixel by pixel from one end point to the other.
#include <string>
#include <vector>

namespace qv {

class TFImage;

struct TLinePoint {
    int X = 0;
    int Y = 0;
    bool operator==(const TLinePoint&) const = default;
};

// The pixels from one end to the other, both included: along the longer axis one pixel per step,
// stepping diagonally whenever the error term built from the shorter axis reaches the longer.
std::vector<TLinePoint> WalkLine(TLinePoint from, TLinePoint to);

enum class TLineKind { Row, Column, Free };

struct TLinePlot {
    // The second title line: the two end points, "x1, y1 - x2, y2".
    std::string EndPoints;
    bool Colour = false;
    // The grey samples, or the rounded mean of red, green and blue; the channels of a colour image.
    std::vector<double> Intensity, Red, Green, Blue;
};

// The plot of the line of that kind through the selection's corners (image pixels): a row takes
// the second corner's y, a column its x; a free line runs from the first corner to the second.
// Coordinates are clamped into the image first. An empty image gives no samples.
TLinePlot LinePlotOf(const TFImage& image, TLineKind kind, TLinePoint first, TLinePoint second);

} // namespace qv
