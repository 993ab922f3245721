#pragma once
// Moving pixels between the image and its working planes, on the main thread.
// Only the four processing kinds have planes; every other kind reads and writes nothing.
// Writing back clamps low bound first (so NaN becomes 0), then high, then rounds ties to even:
// RGB24 to 0..255, RGB48 and Grey16 to 0..65535; Grey32 keeps any value of at least 0.
#include "DataContainer.h"
#include "fimage.h"

namespace qv {

// Fills the plane that matches the image's kind; the other may be null.
void ImageToPlanes(const TFImage& image, TDataContainer* grey, TDataContainerRGB* colour);
// Writes colour planes into an RGB24 or RGB48 image of the same size.
void PlanesToImage(TFImage& image, const TDataContainerRGB& colour);
// Writes a grey plane into a Grey16 or Grey32 image of the same size.
void PlaneToImage(TFImage& image, const TDataContainer& grey);

// Re-allocates the image at another size, keeping its kind, resolution and header cards (a grey
// image's NAXIS1 and NAXIS2 follow the new size); the pixels are undefined. False when the memory
// cannot be had.
bool ReallocateImage(TFImage& image, int width, int height);
// Row y of an image of a processing kind from its float samples (three per pixel for colour), with
// the kind's clamps and rounding; float grey samples are kept as computed with keepFloats, else
// raised to 0.
void RowToImage(TFImage& image, int y, const float* samples, bool keepFloats);

// An image of the kind, resolution and depth of image at another size, for a result built beside
// it; the pixels are undefined. False when the memory cannot be had.
bool AllocateLike(const TFImage& image, int width, int height, TFImage& result);
// The result of a command that changes the size: the image takes the result's pixels and size
// (header cards kept, a grey image's NAXIS1 and NAXIS2 following the new size), then its display
// range (grey) and screen bitmap are rebuilt.
void TakeResizedPixels(TFImage& image, TFImage& result);

// The clamped and rounded sample as the kinds store it.
std::uint8_t ToByte(float v);
std::uint16_t ToWord(float v);
float ToNonNegative(float v);

} // namespace qv
