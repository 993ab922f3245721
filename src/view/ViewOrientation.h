#pragma once
// FITS frames may be shown with row 1 of the file (the image's row 0) at the bottom, as
// astronomers draw them. Only the display turns: the image's rows, and so the files written from
// it, keep their order. The screen bitmap keeps the image's order too (preview threads write its
// rows); the paint box and the magnifying glass show it upside down, and what meets the mouse (the
// pixel read-out, the selection) counts view rows, turned into image rows here.
#include "core/fimage.h"
#include "view/Selection.h"

namespace qv {

// Grey data read from a FITS file: it carries the file's header.
bool IsFITSFrame(const TFImage& image);
// Whether the image is shown with its row 0 at the bottom under the setting.
bool ShowsRowOneAtBottom(const TFImage& image, bool fitsRowOneAtBottom);
// A view row as an image row, and an image row as a view row (the map is its own inverse).
int ViewRowToImageRow(int row, int height, bool flipped);
// A finished selection in view pixels as image pixels. Rectangle edges [Start.Y, End.Y) become
// [height - End.Y, height - Start.Y); the points of the line tools and the corners kept for the
// plots turn row by row. No selection stays as it is.
TSelection SelectionInImage(const TSelection& view, int height, bool flipped);

} // namespace qv
