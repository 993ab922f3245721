#pragma once
// Resampling: the pixels of a new grid, each read from the source at the position a transform
// gives it, with one of six kernels. Resize and Rotate are such transforms; any later one (a
// registration's) uses the same function.
//
// Conventions: positions are in pixel-index terms, pixel i's centre at i and its area from
// i - 0.5 to i + 0.5, so a transform maps pixel centres to pixel centres. A position inside the
// source (-0.5 <= f < size - 0.5 on both axes) is interpolated from the kernel's taps around it,
// a tap beyond an edge reading the sample mirrored about that edge (index -1 reads 0, size reads
// size - 1); a position outside gives 0. Grey planes are resampled on their samples, colour
// planes channel by channel with the same weights.
#include "GeometryRows.h"
#include "adjust/PlaneProcess.h"
#include "core/DataContainer.h"
#include "core/Progress.h"

#include <memory>

namespace qv {

// In the order of the dialog's list.
enum class TResampleKernel { NearestNeighbor, Bilinear, Bicubic, Mitchell, Lagrange, BSpline };

// Where the pixel (x, y) of the new grid reads the source: ((X0 + Xx x + Xy y) / XD,
// (Y0 + Yx x + Yy y) / YD). The divisors let a resize state its positions as whole-number
// quotients, which come out exact wherever they are exact in binary (a nearest neighbour's ties
// fall the same way on every pixel).
struct TGridMap {
    double X0 = 0, Xx = 1, Xy = 0, XD = 1;
    double Y0 = 0, Yx = 0, Yy = 1, YD = 1;

    double X(double x, double y) const { return (X0 + Xx * x + Xy * y) / XD; }
    double Y(double x, double y) const { return (Y0 + Yx * x + Yy * y) / YD; }
};

// The taps of one axis at position f of a source of `size` samples: Count samples (at most four)
// at in-range indices with weights summing to 1. Inside is false when f lies outside the source.
struct TAxisTaps {
    bool Inside = false;
    int Count = 0;
    int Index[4] = {0, 0, 0, 0};
    float Weight[4] = {0, 0, 0, 0};
};

TAxisTaps AxisTaps(TResampleKernel kernel, double f, int size);

// Rows [band.First, band.Last) of a grid `width` pixels wide, each pixel read from the source
// (its grey or its colour plane) where the map says, on `threads` threads of the program's pool
// with results identical to a single thread. False when cancelled or out of memory.
bool ResampleRows(TPlanes source, const TGridMap& map, TResampleKernel kernel, int width,
                  const TRowBand& band, const TProgress& progress,
                  int threads = HardwareThreads());
bool ResampleRows(const TDataContainer& source, const TGridMap& map, TResampleKernel kernel,
                  int width, const TRowBand& band, const TProgress& progress,
                  int threads = HardwareThreads());
bool ResampleRows(const TDataContainerRGB& source, const TGridMap& map, TResampleKernel kernel,
                  int width, const TRowBand& band, const TProgress& progress,
                  int threads = HardwareThreads());

// A new plane of width x height, every pixel read as ResampleRows reads it; null when cancelled
// or out of memory.
std::unique_ptr<TDataContainer> ResamplePlane(const TDataContainer& source, const TGridMap& map,
                                              TResampleKernel kernel, int width, int height,
                                              const TProgress& progress, int threads);
std::unique_ptr<TDataContainerRGB> ResamplePlane(const TDataContainerRGB& source,
                                                 const TGridMap& map, TResampleKernel kernel,
                                                 int width, int height, const TProgress& progress,
                                                 int threads);

} // namespace qv
