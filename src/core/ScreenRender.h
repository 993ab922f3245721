#pragma once
// Renders an image's pixels into its 24-bit screen bitmap: grey data stretched linearly from
// DisplayMin (black) to DisplayMax (white), colour and palettised kinds shown as they are.
#include "core/fimage.h"

namespace qv {

// Sizes image.ScreenBitmap to the image and draws every row; sets image.PaletteCache for
// palettised images. 0, or -1 when the image cannot be drawn (ScreenBitmap keeps what was drawn).
int RenderScreenBitmap(TFImage& image);

} // namespace qv
