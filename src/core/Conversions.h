#pragma once
// Whole-image operations without a dialog: data-type conversions, crop to a rectangle, flips.
//
// Conventions of this unit:
// - The conversions leave their source alone and return a new image (empty header and file name,
//   resolution 72 dots per inch (2835 per metre) both ways, display range and screen bitmap done),
//   or null when the source is not of a kind they take or memory cannot be had. The caller installs
//   it and drops the undo state.
// - Crop and the flips change the image in place and return 0, or -1 with the image unchanged
//   when it is not of a processing kind or memory cannot be had (-1 too if the screen bitmap
//   cannot be rebuilt afterwards).
// - Crop does not touch the undo state (the caller clears it); the flips record it first and keep
//   the display range.
#include "DataContainerUndo.h"
#include "fimage.h"

#include <memory>

namespace qv {

// RGB24 or RGB48 to Grey32: each sample is (red + green + blue) / 3, so 0..255 or 0..65535.
std::unique_ptr<TFImage> ConvertToGrey32(const TFImage& image);

// Whether the image is 8-bit palettised with a grey palette (every entry red = green = blue),
// as FreeImage loads 8-bit grey PNG, JPEG and TIFF files and as the scanner delivers grey scans.
bool HasGreyPalette(const TFImage& image);

// 8-bit grey (a grey palette) to Grey16: each pixel's palette level v becomes v * 257, so 0 stays
// 0 and 255 becomes 65535.
std::unique_ptr<TFImage> ConvertToGrey16(const TFImage& image);

// Grey16 or Grey32 to RGB24 / RGB48: the data's own minimum (from 2e32 down) and maximum (from 0
// up) stretched to 0..255 / 0..65535, the same value in all three channels.
std::unique_ptr<TFImage> ConvertToRGB24(const TFImage& image);
std::unique_ptr<TFImage> ConvertToRGB48(const TFImage& image);

// Keeps columns left..right - 1 and rows top..bottom - 1, after limiting left and top to at least
// 0, right to at most Width - 1 and bottom to at most Height - 1. An empty rectangle changes
// nothing. A grey image's NAXIS1 and NAXIS2 follow the new size.
int CropImage(TFImage& image, int left, int top, int right, int bottom);

int FlipHorizontal(TFImage& image, TDataContainerUndo& undo);
int FlipVertical(TFImage& image, TDataContainerUndo& undo);

} // namespace qv
