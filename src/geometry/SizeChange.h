#pragma once
// Commands that give the image a new size (resize, rotate): the undo state records the image
// first, the new pixels are computed off the main thread with the progress in status panel 5,
// and the image then takes their size and samples. Undo puts the old image back whole (its size,
// and with it the header's NAXIS1 and NAXIS2). When the new pixels cannot be had, the image is
// left as it was and the memory message is shown.
//
// The new pixels are made band by band: a band of new rows is computed from the source planes
// into a small buffer and written straight into the new image, so no new plane of the whole
// result is ever held beside it.
#include "GeometryRows.h"
#include "adjust/AdjustSession.h"

#include <functional>
#include <utility>

namespace qv {

struct TSizeChange {
    // The new size of an image of width x height.
    std::function<std::pair<int, int>(int width, int height)> Size;
    // The rows of the band of the new planes from the image's planes (one of them, by kind).
    // False when cancelled or without memory.
    std::function<bool(TPlanes source, const TRowBand& band, const TProgress& progress)> Rows;
};

// The new pixels of result (of the new size, AllocateLike) from the source planes, band by band;
// touches nothing else, so it may run off the main thread. False when cancelled or without
// memory.
bool FillResized(TFImage& result, TPlanes source, const TSizeChange& change,
                 const TProgress& progress);

// True when the image now holds the result.
bool RunSizeChange(IAdjustHost& host, TDispatcher& dispatcher, const TSizeChange& change);

// The two commands as such size changes.
struct TResizeParams;
struct TRotateParams;
TSizeChange ResizeCommand(const TResizeParams& params);
TSizeChange RotateCommand(const TRotateParams& params);

// The memory a size change of an image of these facts to width x height takes beyond the image:
// the source planes, a band of new rows and the new image while the old is held; then the new
// image and its screen bitmap where they outgrow the old ones.
std::size_t SizeChangeNeed(const TImageFacts& facts, int width, int height);
std::size_t ResizeNeed(const TResizeParams& params, const TImageFacts& facts);
std::size_t RotateNeed(const TRotateParams& params, const TImageFacts& facts);

} // namespace qv
