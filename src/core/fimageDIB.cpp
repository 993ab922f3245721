// TFImage: packed device-independent bitmaps (the clipboard's format) and bitmaps handed over by
// other parts of the program.
#include "fimage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace qv {

static_assert(sizeof(BITMAPINFOHEADER) == 40, "a packed DIB starts with a 40-byte info header");

constexpr DWORD DibRGB = 0;       // uncompressed
constexpr DWORD DibBitFields = 3; // uncompressed, colour masks after the 40-byte header
constexpr std::size_t MaskBytes = 3 * sizeof(DWORD);

static bool IsDibDepth(int depth) {
    return depth == 1 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 32;
}

// Bytes of one row, padded to four.
static std::size_t DibPitch(std::size_t width, int depth) {
    return (width * depth + 31) / 32 * 4;
}

std::vector<std::uint8_t> TFImage::SaveToDIB() const {
    if (!Dib) return {};
    try {
        const BITMAPINFOHEADER* header = FreeImage_GetInfoHeader(Dib);
        // FreeImage keeps the colour masks of 16-bit bitmaps; a packed DIB carries them after
        // the header, where readers (our own LoadFromDIB too) look for them.
        const bool masks = header->biCompression == DibBitFields;
        const std::size_t palette = std::size_t{4} * FreeImage_GetColorsUsed(Dib);
        const std::size_t pixels = std::size_t{FreeImage_GetPitch(Dib)} * FreeImage_GetHeight(Dib);
        std::vector<std::uint8_t> block(sizeof *header + (masks ? MaskBytes : 0) + palette +
                                        pixels);
        std::uint8_t* out = block.data();
        out = static_cast<std::uint8_t*>(std::memcpy(out, header, sizeof *header)) + sizeof *header;
        if (masks) {
            const DWORD rgb[3] = {FreeImage_GetRedMask(Dib), FreeImage_GetGreenMask(Dib),
                                  FreeImage_GetBlueMask(Dib)};
            out = static_cast<std::uint8_t*>(std::memcpy(out, rgb, MaskBytes)) + MaskBytes;
        }
        if (palette)
            out = static_cast<std::uint8_t*>(std::memcpy(out, GetPalette(), palette)) + palette;
        std::memcpy(out, FreeImage_GetBits(Dib), pixels);
        return block;
    } catch (const std::exception&) {
        return {};
    }
}

namespace {

// Where the parts of a packed DIB lie, once the block is known to hold them all.
struct TDibLayout {
    int Width = 0;
    int Height = 0;
    bool TopDown = false;
    int Depth = 0;
    DWORD Masks[3] = {0, 0, 0};
    std::size_t PaletteOffset = 0;
    std::size_t Colours = 0;
    std::size_t BitsOffset = 0;
    std::size_t Pitch = 0;
    int ResolutionX = 0;
    int ResolutionY = 0;
};

// A clipboard block comes from any program: every count is checked against the block's size before
// anything is read through it. Headers longer than 40 bytes (V4, V5) carry their masks inside.
bool ParseDib(const std::uint8_t* block, std::size_t size, TDibLayout& layout) {
    BITMAPINFOHEADER h;
    if (!block || size < sizeof h) return false;
    std::memcpy(&h, block, sizeof h);
    const long long height = std::llabs(static_cast<long long>(h.biHeight));
    if (h.biSize < sizeof h || h.biSize > size || h.biWidth <= 0 || height == 0 ||
        height > 0x7FFFFFFF || !IsDibDepth(h.biBitCount))
        return false;
    const bool bitFields = h.biCompression == DibBitFields;
    if (h.biCompression != DibRGB && !(bitFields && (h.biBitCount == 16 || h.biBitCount == 32)))
        return false;
    layout.Width = h.biWidth;
    layout.Height = static_cast<int>(height);
    layout.TopDown = h.biHeight < 0;
    layout.Depth = h.biBitCount;
    layout.ResolutionX = std::max(0, static_cast<int>(h.biXPelsPerMeter));
    layout.ResolutionY = std::max(0, static_cast<int>(h.biYPelsPerMeter));

    std::size_t offset = h.biSize;
    if (bitFields) {
        // Right after a 40-byte header, or inside a longer one at the same place.
        if (h.biSize == sizeof h) offset += MaskBytes;
        if (offset > size || sizeof h + MaskBytes > offset) return false;
        std::memcpy(layout.Masks, block + sizeof h, MaskBytes);
    }
    const std::size_t maxColours = layout.Depth <= 8 ? std::size_t{1} << layout.Depth : 0;
    layout.Colours = h.biClrUsed == 0 ? maxColours : h.biClrUsed;
    if (layout.Depth <= 8 && layout.Colours > maxColours) return false;
    if (layout.Colours > (size - offset) / 4) return false;
    layout.PaletteOffset = offset;
    layout.BitsOffset = offset + 4 * layout.Colours;
    layout.Pitch = DibPitch(static_cast<std::size_t>(layout.Width), layout.Depth);
    return static_cast<std::size_t>(layout.Height) <= (size - layout.BitsOffset) / layout.Pitch;
}

} // namespace

// 16-bit pixels without masks are 5-5-5.
static void DefaultMasks(int depth, DWORD (&masks)[3]) {
    if (depth == 16 && masks[0] == 0 && masks[1] == 0 && masks[2] == 0) {
        masks[0] = FI16_555_RED_MASK;
        masks[1] = FI16_555_GREEN_MASK;
        masks[2] = FI16_555_BLUE_MASK;
    }
}

// A pasted or scanned picture has no file behind it.
static int ShowPasted(TFImage& image) {
    image.ReadInfo();
    image.IsGrey = false;
    image.FileName.clear();
    image.UpdateBitmap();
    return 0;
}

int TFImage::LoadFromDIB(const std::uint8_t* block, std::size_t size) {
    TDibLayout layout;
    if (!ParseDib(block, size, layout)) return -1;
    DefaultMasks(layout.Depth, layout.Masks);
    try {
        if (AllocatePalettised(false, layout.Width, layout.Height, layout.Depth, layout.Masks[0],
                               layout.Masks[1], layout.Masks[2]) != 0)
            return -1;
        FreeImage_SetDotsPerMeterX(Dib, static_cast<unsigned>(layout.ResolutionX));
        FreeImage_SetDotsPerMeterY(Dib, static_cast<unsigned>(layout.ResolutionY));
        const std::size_t colours = std::min<std::size_t>(layout.Colours, GetColorsUsed());
        if (colours) std::memcpy(GetPalette(), block + layout.PaletteOffset, 4 * colours);
        const std::size_t bytes = std::min<std::size_t>(layout.Pitch, FreeImage_GetPitch(Dib));
        for (int row = 0; row < layout.Height; ++row) {
            const int line = layout.TopDown ? layout.Height - 1 - row : row;
            std::memcpy(GetScanLine(line), block + layout.BitsOffset + row * layout.Pitch, bytes);
        }
        return ShowPasted(*this);
    } catch (const std::exception&) {
        return -1;
    }
}

int TFImage::LoadFromBitmap(const TBitmapDesc& bitmap) {
    const int depth = bitmap.Depth == 15 ? 16 : bitmap.Depth;
    if (!IsDibDepth(depth) || bitmap.Width <= 0 || bitmap.Height <= 0 || !bitmap.Bits) return -1;
    const std::size_t line = (static_cast<std::size_t>(bitmap.Width) * depth + 7) / 8;
    if (bitmap.Stride < 0 || static_cast<std::size_t>(bitmap.Stride) < line) return -1;
    DWORD masks[3] = {0, 0, 0};
    DefaultMasks(depth, masks);
    try {
        if (AllocatePalettised(true, bitmap.Width, bitmap.Height, depth, masks[0], masks[1],
                               masks[2]) != 0)
            return -1;
        const std::size_t colours = std::min<std::size_t>(bitmap.Palette.size(), GetColorsUsed());
        std::copy_n(bitmap.Palette.begin(), colours, GetPalette());
        for (int y = 0; y < bitmap.Height; ++y)
            std::memcpy(Row(y), bitmap.Bits + static_cast<std::size_t>(y) * bitmap.Stride, line);
        return ShowPasted(*this);
    } catch (const std::exception&) {
        return -1;
    }
}

} // namespace qv
