#pragma once
// The planes the deconvolution methods work on, and the way back into the image. A method works
// on one plane whose sides are powers of two: the grey samples of a grey image, or the luminance
// Y of a colour image (raw channel values through the shared YUV split, YUV.h), whose U and V are
// kept beside it and used again on the way back.
//
// An image pixel (x, y) lies at plane sample (x + OffsetX, y + OffsetY); the pixels a plane
// holds are the rectangle Left, Top, Width x Height of the image. Samples of the plane that hold
// no pixel take the fill: the mean of all the image's stored samples, colour channels pooled.
#include "core/DataContainer.h"
#include "core/ScreenBitmap.h"
#include "core/fimage.h"

#include <memory>

namespace qv {

// Which pixels of the image a plane holds, and where.
struct TPlaneMap {
    int OffsetX = 0;
    int OffsetY = 0;
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

// The observed plane of a run (grey samples or Y) and, for colour images, U and V.
struct TObservedPlanes {
    std::unique_ptr<TDataContainer> Observed;
    std::unique_ptr<TDataContainer> U;
    std::unique_ptr<TDataContainer> V;
    TPlaneMap Map;
    bool Ok() const { return Observed != nullptr; }
};

// The preview always works on this many samples a side.
constexpr int PreviewSide = 256;

// The mean of all stored samples (16-bit grey as unsigned, float as stored, colour channels
// pooled), summed in extended precision.
float ImageMean(const TFImage& image);

// A whole-image run: the image centred in a RoundUpToPowerOfTwo(W) x RoundUpToPowerOfTwo(H)
// plane, the room around it filled with the mean. Not Ok when the memory cannot be had.
TObservedPlanes MakeImagePlane(const TFImage& image);
// A preview: for an image of at least 256 x 256 pixels, the 256 x 256 block whose top-left pixel
// is (left, top) (moved inside the image where it would stick out); for a smaller one, the whole
// image centred in a 256 x 256 plane as above (offsets negative where the image is larger than
// 256 in the other direction: only the pixels inside the plane are taken).
TObservedPlanes MakeImagePlane256(const TFImage& image, int left, int top);

// Grey result into a Grey16 or Grey32 image: 16-bit pixels rounded and clamped to 0…65535, float
// ones stored as they are (NaN as 0). Not clamped to the image's brightest pixel: a sharpened
// star is meant to rise above the blurred one.
void WriteGreyResult(TFImage& image, const TDataContainer& result, const TPlaneMap& map);
// Colour result into an RGB24 or RGB48 image: Y from the result, U and V as kept, back through the
// inverse YUV split, each channel rounded and then clamped to the kind's range.
void WriteColourResult(TFImage& image, const TDataContainer& result, const TDataContainer& u,
                       const TDataContainer& v, const TPlaneMap& map);

// A preview result as the dialog shows it, map.Width x map.Height pixels. Grey: round(k (v - lo))
// with k = 255 / (hi - lo) in single precision, lo and hi the image's display range, clamped to
// 0…255 (NaN black).
bool RenderGreyPreview(const TDataContainer& result, const TPlaneMap& map, float lo, float hi,
                       TScreenBitmap& bitmap);
// Colour: inverse YUV, each channel rounded, shifted right by 8 bits for 48-bit images, clamped
// to 0…255 (negative values black).
bool RenderColourPreview(const TDataContainer& result, const TDataContainer& u,
                         const TDataContainer& v, const TPlaneMap& map, TImageKind kind,
                         TScreenBitmap& bitmap);

} // namespace qv
