#pragma once
// The 24-bit picture the main window paints: rows top-down, bytes blue, green, red, each row padded
// to a multiple of four bytes. The ui wraps Bits as a QImage (Format_BGR888) without copying.
// Preview threads write whole rows of it while the main thread may paint it.
#include "PageBuffer.h"

#include <cstdint>

namespace qv {

class TScreenBitmap {
public:
    // Sets the size; the block is kept when the size is unchanged (its contents then too).
    // False when memory cannot be had; the bitmap is then empty.
    bool SetSize(int width, int height);
    void Clear() { SetSize(0, 0); }

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    int Stride() const { return FStride; }
    std::uint8_t* Bits() const { return FBuffer.As<std::uint8_t>(); }
    std::uint8_t* Row(int y) const { return Bits() + static_cast<std::size_t>(y) * FStride; }
    bool Empty() const { return FBuffer.Empty(); }

    static int StrideFor(int width) { return (width * 3 + 3) & ~3; }

private:
    int FWidth = 0;
    int FHeight = 0;
    int FStride = 0;
    TPageBuffer FBuffer;
};

} // namespace qv
