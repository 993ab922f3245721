/*
 * Manages the pixel storage of TFImage, works out its kind, finds the display range of grey data
 * and reads and writes single pixels. The allocators and TakePixels install their bitmap through
 * ReplaceDib, which frees the old one and refreshes the size fields with ReadInfo. Kind combines
 * Dib, IsGrey and BPP, so IsGrey must be right before ComputeDisplayRange or GetValue is called.
 * The pixel accessors reach memory through Row, which turns a row counted from the top into
 * FreeImage's bottom-up line.
 */
#include "fimage.h"

#include "Avx2Clones.h"
#include "LibraryMessages.h"
#include "PageBuffer.h"
#include "ScreenRender.h"

#include <algorithm>
#include <utility>

namespace qv {

bool IsProcessingKind(TImageKind kind) {
    return kind == TImageKind::RGB24 || kind == TImageKind::RGB48 || kind == TImageKind::Grey16 ||
           kind == TImageKind::Grey32;
}

std::string KindName(TImageKind kind) {
    switch (kind) {
    case TImageKind::Empty:
        return "empty";
    case TImageKind::Palettised:
        return "palettised";
    case TImageKind::Colour16:
        return "16-bit colour";
    case TImageKind::RGB24:
        return "24-bit colour";
    case TImageKind::RGBA32:
        return "32-bit colour";
    case TImageKind::RGB48:
        return "48-bit colour";
    case TImageKind::RGBF96:
        return "96-bit float colour";
    case TImageKind::Grey16:
        return "16-bit grey";
    case TImageKind::Grey32:
        return "32-bit float grey";
    }
    // Reached only by a value outside the enumeration, since the switch handles each enumerator.
    return "unknown";
}

TFImage::TFImage(IMessageSink& messages) : FMessages(messages) {
    QuietImageLibraries();
}

TFImage::~TFImage() {
    // Runs before the member FBits is destroyed, so a bitmap laid over that block goes before its
    // pixels do.
    if (Dib) FreeImage_Unload(Dib);
}

TImageKind TFImage::Kind() const {
    if (!Dib) return TImageKind::Empty;
    // Depth alone is ambiguous: 16 bits is Grey16 or Colour16 and 32 bits is Grey32 or RGBA32, so
    // IsGrey decides before the depth is looked at.
    if (IsGrey) return BPP == 16 ? TImageKind::Grey16 : TImageKind::Grey32;
    switch (BPP) {
    case 1:
    case 4:
    case 8:
        return TImageKind::Palettised;
    case 15:
    case 16:
        return TImageKind::Colour16;
    case 24:
        return TImageKind::RGB24;
    case 32:
        return TImageKind::RGBA32;
    case 48:
        return TImageKind::RGB48;
    case 96:
        return TImageKind::RGBF96;
    default:
        return TImageKind::Empty;
    }
}

// --- allocation ---------------------------------------------------------------------------------

bool TFImage::ReplaceDib(FIBITMAP* dib, TPageBuffer bits) {
    // A failed allocation arrives here as null and leaves the current image as it was.
    if (!dib) return false;
    // The old bitmap may lie over the block in FBits, so it is unloaded before that block is
    // replaced.
    if (Dib) FreeImage_Unload(Dib);
    Dib = dib;
    FBits = std::move(bits);
    // A cached palette pointer may point into the bitmap just unloaded.
    PaletteCache = nullptr;
    // An empty FBits means that FreeImage allocated the pixels itself; only then is the huge page
    // advice given here.
    if (FBits.Empty())
        AdviseHugePages(FreeImage_GetBits(dib), static_cast<std::size_t>(FreeImage_GetPitch(dib)) *
                                                    FreeImage_GetHeight(dib));
    ReadInfo();
    return true;
}

// A bitmap of one of the processing kinds over a zero-filled block of our own (bottom-up rows).
static FIBITMAP* NewPixels(FREE_IMAGE_TYPE type, int width, int height, int bpp,
                           TPageBuffer& bits) {
    // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words,
    // so 16 bytes.
    const std::size_t pitch = (static_cast<std::size_t>(width) * bpp + 31) / 32 * 4;
    // The pitch is passed on as an int, so a larger one is refused before the cast.
    if (pitch > 0x7FFFFFFF || !bits.Allocate(pitch * static_cast<std::size_t>(height)))
        return nullptr;
    const bool rgb = type == FIT_BITMAP;
    // The first FALSE makes FreeImage use the block in place instead of copying it, so the block
    // must outlive the bitmap. That is why the callers hand both to ReplaceDib together.
    return FreeImage_ConvertFromRawBitsEx(FALSE, bits.As<BYTE>(), type, width, height,
                                          static_cast<int>(pitch), static_cast<unsigned>(bpp),
                                          rgb ? FI_RGBA_RED_MASK : 0, rgb ? FI_RGBA_GREEN_MASK : 0,
                                          rgb ? FI_RGBA_BLUE_MASK : 0, FALSE);
}

// Gives a fresh bitmap the resolution asked for (dots per metre).
static FIBITMAP* WithResolution(FIBITMAP* dib, int resolutionX, int resolutionY) {
    if (dib) {
        // Clamped because a negative int cast to unsigned would become a huge resolution: -1 would
        // turn into 4294967295.
        FreeImage_SetDotsPerMeterX(dib, static_cast<unsigned>(std::max(0, resolutionX)));
        FreeImage_SetDotsPerMeterY(dib, static_cast<unsigned>(std::max(0, resolutionY)));
    }
    return dib;
}

int TFImage::AllocateRGB(int width, int height, int resolutionX, int resolutionY, int bpp) {
    if (width <= 0 || height <= 0 || (bpp != 24 && bpp != 48)) return -1;
    TPageBuffer bits;
    FIBITMAP* dib = NewPixels(bpp == 24 ? FIT_BITMAP : FIT_RGB16, width, height, bpp, bits);
    return ReplaceDib(WithResolution(dib, resolutionX, resolutionY), std::move(bits)) ? 0 : -1;
}

int TFImage::AllocateGrey(int width, int height, int resolutionX, int resolutionY, int bpp) {
    if (width <= 0 || height <= 0 || (bpp != 16 && bpp != 32)) return -1;
    TPageBuffer bits;
    FIBITMAP* dib = NewPixels(bpp == 16 ? FIT_UINT16 : FIT_FLOAT, width, height, bpp, bits);
    if (!ReplaceDib(WithResolution(dib, resolutionX, resolutionY), std::move(bits))) return -1;
    // ReplaceDib does not touch this flag. Without it, Kind would take the samples for Colour16 or
    // RGBA32.
    IsGrey = true;
    return 0;
}

static bool IsDibDepth(int bpp) {
    return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
}

int TFImage::AllocatePalettised(bool ramp, int width, int height, int bpp, unsigned redMask,
                                unsigned greenMask, unsigned blueMask) {
    if (width <= 0 || height <= 0 || !IsDibDepth(bpp)) return -1;
    // No block is passed along, so these pixels belong to FreeImage and FBits ends up empty.
    if (!ReplaceDib(FreeImage_Allocate(width, height, bpp, redMask, greenMask, blueMask)))
        return -1;
    // Entry i gets grey level i, so 8 bits run from 0 to 255. LoadFromBitmap relies on this for
    // the entries its own colour table does not cover.
    if (ramp && bpp <= 8) {
        RGBQUAD* palette = FreeImage_GetPalette(Dib);
        const unsigned colours = FreeImage_GetColorsUsed(Dib);
        for (unsigned i = 0; i < colours; ++i) {
            const auto level = static_cast<BYTE>(i);
            palette[i] = RGBQUAD{level, level, level, 0};
        }
    }
    return 0;
}

void TFImage::TakePixels(TFImage& other) {
    // Dib and block are taken out of the other image first, so that its Clear cannot free them. If
    // it had no bitmap, ReplaceDib refuses the null and this image keeps its pixels. IsGrey is not
    // carried over: the caller must see that it suits the new pixels.
    FIBITMAP* dib = std::exchange(other.Dib, nullptr);
    TPageBuffer bits = std::move(other.FBits);
    other.Clear();
    ReplaceDib(dib, std::move(bits));
}

void TFImage::Clear() {
    // The bitmap goes before the block it may lie over, and Dib is nulled so that the destructor
    // does not unload it again. IsGrey may stay set, as Kind tests Dib first.
    if (Dib) FreeImage_Unload(Dib);
    Dib = nullptr;
    FBits.Release();
    PaletteCache = nullptr;
    Width = Height = 0;
    BPP = 0;
}

void TFImage::ReadInfo() {
    // Needs a bitmap in Dib. Code that changes the resolution after allocating, as LoadFromDIB
    // does, has to call this again to bring the fields up to date.
    Width = static_cast<std::int32_t>(FreeImage_GetWidth(Dib));
    Height = static_cast<std::int32_t>(FreeImage_GetHeight(Dib));
    BPP = static_cast<std::uint8_t>(FreeImage_GetBPP(Dib));
    ResolutionX = static_cast<std::int32_t>(FreeImage_GetDotsPerMeterX(Dib));
    ResolutionY = static_cast<std::int32_t>(FreeImage_GetDotsPerMeterY(Dib));
}

// --- display ------------------------------------------------------------------------------------

int TFImage::UpdateBitmap() {
    return RenderScreenBitmap(*this);
}

// Smallest and largest sample of the whole image, starting from the given bounds. Comparisons are
// written "v < low" so that a NaN sample changes neither bound.
namespace {

template <class T> void RowRange(const T* row, int width, T& low, T& high) {
    T lo = low, hi = high;
    for (int x = 0; x < width; ++x) {
        const T v = row[x];
        lo = v < lo ? v : lo;
        hi = v > hi ? v : hi;
    }
    low = lo;
    high = hi;
}

// Words: the least and greatest are the same whatever order they are taken in, so this one runs
// on whole vectors.
QV_AVX2_CLONES void RowRange(const std::uint16_t* row, int width, std::uint16_t& low,
                             std::uint16_t& high) {
    // The explicit template argument selects the template above; a plain call would prefer this
    // overload and recurse without end.
    RowRange<std::uint16_t>(row, width, low, high);
}

} // namespace

template <class T> static bool ScanMinMax(const TFImage& image, T& low, T& high) {
    for (int y = 0; y < image.Height; ++y) {
        const T* row = reinterpret_cast<const T*>(image.Row(y));
        // Stops at the first missing row. The bounds may have moved by then, so the caller must
        // discard them.
        if (!row) return false;
        RowRange(row, image.Width, low, high);
    }
    return true;
}

int TFImage::ComputeDisplayRange() {
    const TImageKind kind = Kind();
    if (kind != TImageKind::Grey16 && kind != TImageKind::Grey32) return 0;
    // Because high starts at 0, negative data cannot set it. Samples from -5 to -2 give low -5 and
    // high 0, which the steps below turn into 0...1; samples from -3 to 40 give 0...40.
    float low = 2e32f, high = 0;
    bool ok;
    if (kind == TImageKind::Grey16) {
        std::uint16_t lo = 0xFFFF, hi = 0;
        ok = ScanMinMax(*this, lo, hi);
        if (Width > 0 && Height > 0) low = lo;
        high = hi;
        // An all-zero image would otherwise have the empty range 0...0.
        if (high == 0) high = 1;
    } else {
        ok = ScanMinMax(*this, low, high);
        // Blank (NaN) samples move neither bound; with nothing but blanks the range is 0...1.
        if (low > high && high == 0) low = 0;
        if (low < 0) low = 0;
        if (high < 0) high = 1;
        if (high == 0) high = 1;
    }
    if (!ok) {
        DisplayMin = DataMin = 0;
        DisplayMax = DataMax = 255;
        return -1;
    }
    DisplayMin = DataMin = low;
    DisplayMax = DataMax = high;
    return 0;
}

// --- pixel accessors ----------------------------------------------------------------------------

std::uint8_t* TFImage::GetScanLine(int line) const {
    // Row(y) with y equal to Height asks for line -1 and gets null here.
    if (!Dib || line < 0 || line >= Height) return nullptr;
    return FreeImage_GetScanLine(Dib, line);
}

template <class T> static T* At(const TFImage& image, int x, int y, int perPixel = 1) {
    // The offset counts samples, not bytes: x = 2 with three samples per pixel is sample 6, which
    // is byte 12 for 16-bit data. Nothing is checked, so x and y must lie inside the image.
    return reinterpret_cast<T*>(image.Row(y)) + static_cast<std::size_t>(x) * perPixel;
}

TBGR TFImage::GetPixel24(int x, int y) const {
    const std::uint8_t* p = At<std::uint8_t>(*this, x, y, 3);
    return TBGR{p[0], p[1], p[2]};
}

void TFImage::SetPixel24(int x, int y, std::uint32_t value) {
    std::uint8_t* p = At<std::uint8_t>(*this, x, y, 3);
    // Samples lie blue first: 0x00FF8040 is stored as 0x40, 0x80, 0xFF.
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
    p[2] = static_cast<std::uint8_t>(value >> 16);
}

TRGB16 TFImage::GetPixel48(int x, int y) const {
    // Unlike 24-bit pixels, these lie red first, in the order of TRGB16.
    const std::uint16_t* p = At<std::uint16_t>(*this, x, y, 3);
    return TRGB16{p[0], p[1], p[2]};
}

void TFImage::SetPixel48(int x, int y, TRGB16 value) {
    std::uint16_t* p = At<std::uint16_t>(*this, x, y, 3);
    p[0] = value.Red;
    p[1] = value.Green;
    p[2] = value.Blue;
}

TRGBF TFImage::GetPixel96(int x, int y) const {
    const float* p = At<float>(*this, x, y, 3);
    return TRGBF{p[0], p[1], p[2]};
}

void TFImage::GetRGB(int x, int y, TRGB16& value) const {
    const TImageKind kind = Kind();
    if (kind == TImageKind::RGB24) {
        const TBGR p = GetPixel24(x, y);
        // Samples are widened but not scaled: 255 stays 255 and does not become 65535.
        value = TRGB16{p.Red, p.Green, p.Blue};
    } else if (kind == TImageKind::RGB48) {
        value = GetPixel48(x, y);
    }
}

std::uint16_t TFImage::GetGrey16(int x, int y) const {
    return *At<std::uint16_t>(*this, x, y);
}

// Values out of range wrap instead of saturating: 70000 is stored as 4464 and -1 as 65535. Callers
// that want clamping do it first.
void TFImage::SetGrey16(int x, int y, std::int64_t value) {
    *At<std::uint16_t>(*this, x, y) = static_cast<std::uint16_t>(value);
}

float TFImage::GetGrey32(int x, int y) const {
    return *At<float>(*this, x, y);
}

void TFImage::SetGrey32(int x, int y, float value) {
    *At<float>(*this, x, y) = value;
}

double TFImage::GetValue(int x, int y) const {
    switch (Kind()) {
    case TImageKind::Grey16:
        return GetGrey16(x, y);
    case TImageKind::Grey32:
        return GetGrey32(x, y);
    default:
        // Colour, palettised and empty images answer 0 without an error, so 0 alone does not prove
        // a black grey sample.
        return 0;
    }
}

std::uint8_t TFImage::GetIndex(int x, int y) const {
    // Takes one byte per pixel, which suits 8-bit images; at 1 or 4 bits a byte holds several
    // pixels.
    return *At<std::uint8_t>(*this, x, y);
}

TBGR TFImage::GetPaletteRGB(int x, int y) const {
    // The cached pointer saves asking FreeImage for each pixel. With no cache the bitmap must have
    // a palette, as the pointer is used unchecked.
    const RGBQUAD* palette = PaletteCache ? PaletteCache : GetPalette();
    const RGBQUAD& entry = palette[GetIndex(x, y)];
    return TBGR{entry.rgbBlue, entry.rgbGreen, entry.rgbRed};
}

RGBQUAD* TFImage::GetPalette() const {
    // Also null for a bitmap without a palette, such as a 24-bit one; GetColorsUsed is then 0,
    // which LoadFromDIB uses to skip its palette copy.
    return Dib ? FreeImage_GetPalette(Dib) : nullptr;
}

unsigned TFImage::GetColorsUsed() const {
    return Dib ? FreeImage_GetColorsUsed(Dib) : 0;
}

} // namespace qv
