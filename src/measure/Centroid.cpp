/*
 * Copies a grey image into a plane of floats and finds the centre of the star near a given pixel.
 * The search reads only the plane: the border of a box gives a background mean, and the brighter
 * samples inside, weighted by their excess over it, give the centre.
 */
#include "Centroid.h"

#include "core/fimage.h"

#include <cmath>

namespace qv {

TGreyPlane GreyPlaneOf(const TFImage& image) {
    TGreyPlane plane;
    const TImageKind kind = image.Kind();
    if (kind != TImageKind::Grey16 && kind != TImageKind::Grey32) return plane;
    plane.Width = image.Width;
    plane.Height = image.Height;
    plane.Samples.reserve(static_cast<std::size_t>(plane.Width) * plane.Height);
    for (int y = 0; y < plane.Height; ++y)
        for (int x = 0; x < plane.Width; ++x)
            plane.Samples.push_back(kind == TImageKind::Grey16 ? float(image.GetGrey16(x, y))
                                                               : image.GetGrey32(x, y));
    if (kind == TImageKind::Grey16) plane.Saturation = 65535;
    return plane;
}

std::optional<TCentroid> Centroid(const TGreyPlane& plane, int x, int y, float r) {
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    // Halves go to the even neighbour: x = 10 with r = 2.5 spans 8 to 12.
    const long x0 = std::lround(std::nearbyint(fx - r)), x1 = std::lround(std::nearbyint(fx + r));
    const long y0 = std::lround(std::nearbyint(fy - r)), y1 = std::lround(std::nearbyint(fy + r));
    const auto inX = [&](long v) { return v >= 0 && v < plane.Width; };
    const auto inY = [&](long v) { return v >= 0 && v < plane.Height; };
    // At() does not check its indices, so the whole box must lie in the plane before any sample is
    // read.
    if (!inX(x0) || !inX(x1) || !inY(y0) || !inY(y1)) return std::nullopt;

    // The border as four lines: the corners count twice. Samples without data (NaN, infinite)
    // are left out here and weigh nothing below.
    double border = 0;
    long count = 0;
    const auto addBorder = [&](long i, long j) {
        const float v = plane.At(int(i), int(j));
        if (!std::isfinite(v)) return;
        border += v;
        ++count;
    };
    for (long i = x0; i <= x1; ++i) {
        addBorder(i, y0);
        addBorder(i, y1);
    }
    for (long j = y0; j <= y1; ++j) {
        addBorder(x0, j);
        addBorder(x1, j);
    }
    if (count == 0) return std::nullopt;
    const double mean = border / double(count);
    // The threshold decides which samples count, but the weight is the excess over the mean: with
    // a mean of 100 a sample of 105 weighs 0 and one of 120 weighs 20.
    const double threshold = 1.075 * mean;

    double sumW = 0, sumIW = 0, sumJW = 0;
    for (long j = y0; j <= y1; ++j)
        for (long i = x0; i <= x1; ++i) {
            const double v = plane.At(int(i), int(j));
            const double w = std::isfinite(v) && v >= threshold ? v - mean : 0;
            sumW += w;
            sumIW += double(i) * w;
            sumJW += double(j) * w;
        }
    if (sumIW == 0 || sumJW == 0 || sumW == 0) return std::nullopt;
    // The half turns an index into a pixel centre: all weight in column 7 gives 7.5.
    return TCentroid{static_cast<float>(sumIW / sumW + 0.5),
                     static_cast<float>(sumJW / sumW + 0.5)};
}

} // namespace qv
