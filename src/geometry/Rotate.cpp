#include "Rotate.h"

#include "core/Rounding.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace qv {

namespace {

struct TTurn {
    double S = 0;
    double C = 1;
};

bool QuarterTurn(double angle) {
    return std::fmod(angle, 90.0) == 0;
}

// θ = -angle. Quarter turns take their sine and cosine exactly (the library's cos(π/2) is not 0),
// so that every sample lands on a whole pixel.
TTurn TurnOf(double angle) {
    if (QuarterTurn(angle)) {
        constexpr TTurn quarters[4] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}};
        return quarters[(static_cast<int>(std::fmod(angle, 360.0) / 90) + 4) % 4];
    }
    const double theta = -angle * std::numbers::pi / 180;
    return {std::sin(theta), std::cos(theta)};
}

TRotatedSize SizeOf(int width, int height, TTurn t) {
    return {std::abs(RoundInt(height * t.S)) + std::abs(RoundInt(width * t.C)),
            std::abs(RoundInt(width * t.S)) + std::abs(RoundInt(height * t.C))};
}

// Target pixel (x, y), at offset (dx, dy) from the canvas's centre, reads the source at the
// source's centre plus (dx c - dy s, dx s + dy c).
TGridMap RotationMap(int width, int height, TRotatedSize size, TTurn t) {
    const double cx = (width - 1) / 2.0, cy = (height - 1) / 2.0;
    const double tx = (size.Width - 1) / 2.0, ty = (size.Height - 1) / 2.0;
    TGridMap map;
    map.X0 = cx - t.C * tx + t.S * ty;
    map.Xx = t.C;
    map.Xy = -t.S;
    map.Y0 = cy - t.S * tx - t.C * ty;
    map.Yx = t.S;
    map.Yy = t.C;
    return map;
}

bool Turnable(int width, int height, const TRotateParams& params) {
    return std::isfinite(params.Angle) && width >= 1 && height >= 1;
}

// A quarter turn reads whole source pixels only: the nearest is the sample itself, where the
// smoothing kernels would blend it with its neighbours.
TResampleKernel KernelOf(const TRotateParams& params) {
    return QuarterTurn(params.Angle) ? TResampleKernel::NearestNeighbor : params.Kernel;
}

template <class TPlane>
std::unique_ptr<TPlane> Rotate(const TPlane& source, const TRotateParams& params,
                               const TProgress& progress, int threads) {
    const int w = source.Width(), h = source.Height();
    if (!Turnable(w, h, params)) return nullptr;
    const TTurn turn = TurnOf(params.Angle);
    const TRotatedSize size = SizeOf(w, h, turn);
    return ResamplePlane(source, RotationMap(w, h, size, turn), KernelOf(params), size.Width,
                         size.Height, progress, threads);
}

} // namespace

TRotatedSize RotatedSize(int width, int height, double angle) {
    return SizeOf(width, height, TurnOf(angle));
}

std::unique_ptr<TDataContainer> RotateGrey(const TDataContainer& source,
                                           const TRotateParams& params, const TProgress& progress,
                                           int threads) {
    return Rotate(source, params, progress, threads);
}

std::unique_ptr<TDataContainerRGB> RotateColour(const TDataContainerRGB& source,
                                                const TRotateParams& params,
                                                const TProgress& progress, int threads) {
    return Rotate(source, params, progress, threads);
}

bool RotateRows(TPlanes source, const TRotateParams& params, const TRowBand& band,
                const TProgress& progress, int threads) {
    const int w = source.Grey ? source.Grey->Width() : source.Colour->Width();
    const int h = source.Grey ? source.Grey->Height() : source.Colour->Height();
    if (!Turnable(w, h, params)) return false;
    const TTurn turn = TurnOf(params.Angle);
    const TRotatedSize size = SizeOf(w, h, turn);
    return ResampleRows(source, RotationMap(w, h, size, turn), KernelOf(params), size.Width, band,
                        progress, threads);
}

} // namespace qv
