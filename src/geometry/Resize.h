#pragma once
// Resize: the image scaled to a new width and height by one of six resampling kernels
// (Resample.h), each axis by its own factor s = new size / old size and pixel centre to pixel
// centre: new pixel p reads the old image at (p + 0.5) / s - 0.5, so a star at x comes out at
// (x + 0.5) s - 0.5 and the picture's borders stay where they were.
//
// Conventions of the entry points: the source plane is only read; the result is a new plane of
// the target size, or null when the run was cancelled, memory could not be had or the target
// size is not positive. Rows run on `threads` threads of the program's pool with results
// identical to a single thread; progress counts the target rows done.
#include "GeometryRows.h"
#include "Resample.h"
#include "adjust/PlaneProcess.h"
#include "core/DataContainer.h"
#include "core/Progress.h"

#include <memory>

namespace qv {

struct TResizeParams {
    TResampleKernel Kernel = TResampleKernel::Bicubic;
    int Width = 0;
    int Height = 0;

    bool operator==(const TResizeParams&) const = default;
};

// The dialog's parameters as it opens: the image's own size, bicubic.
TResizeParams ResizeDefaults(const TImageFacts& facts);

std::unique_ptr<TDataContainer> ResizeGrey(const TDataContainer& source,
                                           const TResizeParams& params, const TProgress& progress,
                                           int threads = HardwareThreads());
std::unique_ptr<TDataContainerRGB> ResizeColour(const TDataContainerRGB& source,
                                                const TResizeParams& params,
                                                const TProgress& progress,
                                                int threads = HardwareThreads());

// Rows [band.First, band.Last) of the resized plane of the source (its grey or its colour
// plane) into the band, exactly as the whole plane's rows: a result made band by band needs no
// whole new plane. False when cancelled or out of memory.
bool ResizeRows(TPlanes source, const TResizeParams& params, const TRowBand& band,
                const TProgress& progress, int threads = HardwareThreads());

} // namespace qv
