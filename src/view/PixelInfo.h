#pragma once
// The status bar's read-outs of the current image: its size and depth, and the position and value
// of the pixel under the mouse.
#include "core/fimage.h"

#include <string>

namespace qv {

// Panel 1: "640 x 480 x 24 BPP".
std::string ImageInfoText(const TFImage& image);
// The image pixel under a paint-box position: trunc(v / zoom).
int BoxToImage(int v, float zoom);
bool PixelInside(const TFImage& image, int x, int y);
// Panel 3: "X: 10, Y: 20".
std::string PixelPositionText(int x, int y);
// Panel 4: the pixel's value as its kind shows it; empty for kinds without a read-out.
std::string PixelValueText(const TFImage& image, int x, int y);

} // namespace qv
