#pragma once
// The resampling of a transform that keeps the axes apart (a resize, a shift): the columns a
// target column reads and their weights are the same on every row, and so are the rows a target
// row reads, so one table per axis holds all the weights and the pixel loops only combine them.
#include "GeometryRows.h"
#include "Resample.h"
#include "core/DataContainer.h"

namespace qv {

// As ResampleRows (Resample.h), for a map with Xy = Yx = 0.
bool SeparableRows(const TDataContainer& source, const TGridMap& map, TResampleKernel kernel,
                   int width, const TRowBand& band, const TProgress& progress, int threads);
bool SeparableRows(const TDataContainerRGB& source, const TGridMap& map, TResampleKernel kernel,
                   int width, const TRowBand& band, const TProgress& progress, int threads);

} // namespace qv
