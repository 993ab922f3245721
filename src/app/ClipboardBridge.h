#pragma once
// The image on the system clipboard. A copy offers the packed device-independent bitmap as
// "image/bmp" (with its 14-byte file header, as programs on this desktop expect) and a QImage, so
// both this program and others can paste it. Kinds a DIB cannot describe (RGB48, RGBF96, Grey16,
// Grey32) go out as the 24-bit picture on screen instead: a raw block of those would paste as
// garbage everywhere, here included.
#include "core/fimage.h"

#include <cstdint>
#include <vector>

class QImage;

namespace qv {

// False when nothing could be put: the caller shows "Unable to set clipboard data".
bool PutImageOnClipboard(const TFImage& image);
// True exactly when DIBFromClipboard would return a bitmap: Paste is enabled then.
bool ClipboardHasImage();
// The clipboard's picture as a packed DIB for TFImage::LoadFromDIB (40-byte info header first);
// empty when it holds none.
std::vector<std::uint8_t> DIBFromClipboard();
void ClearClipboardContents();

// A packed 24-bit DIB (bottom-up rows, 4-byte aligned) of any picture Qt can hold.
std::vector<std::uint8_t> DIBFromQImage(const QImage& picture);

} // namespace qv
