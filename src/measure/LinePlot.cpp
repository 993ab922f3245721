/*
 * Samples an image along a row, a column or a free line. LinePlotOf picks the end points inside
 * the image, WalkLine lists the pixels between them, and AddSample appends the values of each
 * pixel in walking order. For colour images the red, green, blue and intensity lists grow
 * together, so one index means the same pixel in all four; grey images fill only the intensity
 * list.
 */
#include "LinePlot.h"

#include "core/fimage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace qv {
namespace {

int Sign(int v) {
    return (v > 0) - (v < 0);
}

std::string PointText(TLinePoint p) {
    return std::to_string(p.X) + ", " + std::to_string(p.Y);
}

// Width and height must be at least 1, since std::clamp needs a lower bound no greater than the
// upper; LinePlotOf returns early for an empty image.
TLinePoint Clamped(TLinePoint p, int width, int height) {
    return {std::clamp(p.X, 0, width - 1), std::clamp(p.Y, 0, height - 1)};
}

void AddSample(TLinePlot& plot, const TFImage& image, TLinePoint p) {
    switch (image.Kind()) {
    case TImageKind::Grey16:
        plot.Intensity.push_back(image.GetGrey16(p.X, p.Y));
        return;
    case TImageKind::Grey32:
        plot.Intensity.push_back(image.GetGrey32(p.X, p.Y));
        return;
    case TImageKind::RGB24: {
        const TBGR c = image.GetPixel24(p.X, p.Y);
        plot.Red.push_back(c.Red);
        plot.Green.push_back(c.Green);
        plot.Blue.push_back(c.Blue);
        break;
    }
    case TImageKind::RGB48: {
        const TRGB16 c = image.GetPixel48(p.X, p.Y);
        plot.Red.push_back(c.Red);
        plot.Green.push_back(c.Green);
        plot.Blue.push_back(c.Blue);
        break;
    }
    // Other image kinds add no samples, so their lists stay empty.
    default:
        return;
    }
    // A plain mean of the three channels, not a weighted luminance.
    plot.Intensity.push_back(
        std::nearbyint((plot.Red.back() + plot.Green.back() + plot.Blue.back()) / 3));
}

} // namespace

std::vector<TLinePoint> WalkLine(TLinePoint from, TLinePoint to) {
    const int dx = to.X - from.X, dy = to.Y - from.Y;
    const int sx = Sign(dx), sy = Sign(dy);
    // At equal lengths y counts as the long side, but then every step is diagonal anyway.
    const bool alongX = std::abs(dx) > std::abs(dy);
    const int stepX = alongX ? sx : 0, stepY = alongX ? 0 : sy;
    const float longSide = static_cast<float>(alongX ? std::abs(dx) : std::abs(dy));
    const float shortSide = static_cast<float>(alongX ? std::abs(dy) : std::abs(dx));
    // Starting the error at half the long side centres the sideways steps. From (0, 0) to (4, 2)
    // it starts at 2 and the walk gives (0, 0), (1, 1), (2, 1), (3, 2), (4, 2).
    float e = std::trunc(longSide / 2);
    // One more than the long side, so both ends are included; equal end points give a single
    // point.
    const long count = std::lround(std::nearbyint(longSide)) + 1;
    std::vector<TLinePoint> points;
    points.reserve(static_cast<std::size_t>(count));
    TLinePoint p = from;
    for (long k = 0; k < count; ++k) {
        points.push_back(p);
        e += shortSide;
        if (e >= longSide) {
            e -= longSide;
            p.X += sx;
            p.Y += sy;
        } else {
            p.X += stepX;
            p.Y += stepY;
        }
    }
    return points;
}

TLinePlot LinePlotOf(const TFImage& image, TLineKind kind, TLinePoint first, TLinePoint second) {
    TLinePlot plot;
    const int w = image.Width, h = image.Height;
    if (w <= 0 || h <= 0) return plot;
    const TImageKind imageKind = image.Kind();
    plot.Colour = imageKind == TImageKind::RGB24 || imageKind == TImageKind::RGB48;
    std::vector<TLinePoint> points;
    switch (kind) {
    case TLineKind::Row: {
        // Only the second point chooses the row, or the column below; the first is ignored.
        const int y = std::clamp(second.Y, 0, h - 1);
        points = WalkLine({0, y}, {w - 1, y});
        plot.EndPoints = PointText({0, y}) + " - " + PointText({w - 1, y});
        break;
    }
    case TLineKind::Column: {
        const int x = std::clamp(second.X, 0, w - 1);
        points = WalkLine({x, 0}, {x, h - 1});
        plot.EndPoints = PointText({x, 0}) + " - " + PointText({x, h - 1});
        break;
    }
    case TLineKind::Free: {
        const TLinePoint a = Clamped(first, w, h), b = Clamped(second, w, h);
        points = WalkLine(a, b);
        plot.EndPoints = PointText(a) + " - " + PointText(b);
        break;
    }
    }
    for (TLinePoint p : points)
        AddSample(plot, image, p);
    return plot;
}

} // namespace qv
