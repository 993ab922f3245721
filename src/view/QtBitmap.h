#pragma once
// The screen bitmap seen by Qt: a QImage over the same bytes, no copy. Valid while the bitmap
// keeps its size.
#include "core/ScreenBitmap.h"

#include <QImage>

namespace qv {

inline QImage ScreenImage(const TScreenBitmap& bitmap) {
    if (bitmap.Empty()) return {};
    return QImage(bitmap.Bits(), bitmap.Width(), bitmap.Height(), bitmap.Stride(),
                  QImage::Format_BGR888);
}

} // namespace qv
