#pragma once
// Rotate: the image turned by any angle about its centre onto a canvas enlarged to the turned
// image's bounding box; target pixels whose source lies outside the image are 0. A positive angle
// turns the picture clockwise as seen on the screen.
//
// The centre of the turn is the image's centre in continuous coordinates, ((W - 1) / 2,
// (H - 1) / 2) in pixel-index terms, and that of the canvas likewise, so pixel centres map to the
// turned pixel centres. Turns by multiples of 90 degrees move every sample to its exact place
// whatever the kernel; other angles are resampled with the chosen kernel (Resample.h).
//
// Conventions of the entry points: as for Resize (Resize.h): the source plane is only read, the
// result is a new plane of RotatedSize, or null when cancelled or out of memory.
#include "GeometryRows.h"
#include "Resample.h"
#include "adjust/PlaneProcess.h"
#include "core/DataContainer.h"
#include "core/Progress.h"

#include <memory>

namespace qv {

struct TRotateParams {
    double Angle = 0; // degrees; finite
    TResampleKernel Kernel = TResampleKernel::NearestNeighbor;

    bool operator==(const TRotateParams&) const = default;
};

struct TRotatedSize {
    int Width = 0;
    int Height = 0;

    bool operator==(const TRotatedSize&) const = default;
};

TRotatedSize RotatedSize(int width, int height, double angle);

std::unique_ptr<TDataContainer> RotateGrey(const TDataContainer& source,
                                           const TRotateParams& params, const TProgress& progress,
                                           int threads = HardwareThreads());
std::unique_ptr<TDataContainerRGB> RotateColour(const TDataContainerRGB& source,
                                                const TRotateParams& params,
                                                const TProgress& progress,
                                                int threads = HardwareThreads());

// Rows [band.First, band.Last) of the rotated plane of the source (its grey or its colour plane)
// into the band, exactly as the whole plane's rows. False when cancelled.
bool RotateRows(TPlanes source, const TRotateParams& params, const TRowBand& band,
                const TProgress& progress, int threads = HardwareThreads());

} // namespace qv
