/*
 * Resizes the pixel buffer, recording a non-empty size only once its allocation has succeeded.
 */
#include "ScreenBitmap.h"

namespace qv {

bool TScreenBitmap::SetSize(int width, int height) {
    if (width == FWidth && height == FHeight && (!FBuffer.Empty() || width * height == 0))
        return true;
    if (width <= 0 || height <= 0) {
        FBuffer.Release();
        FWidth = FHeight = FStride = 0;
        return true;
    }
    // Width 5 takes 15 bytes, padded to 16.
    const int stride = StrideFor(width);
    if (!FBuffer.Allocate(static_cast<std::size_t>(stride) * height)) {
        // With zero sizes, the same request made again retries the allocation.
        FWidth = FHeight = FStride = 0;
        return false;
    }
    FWidth = width;
    FHeight = height;
    FStride = stride;
    return true;
}

} // namespace qv
