#include "Conversions.h"

#include "ParallelRows.h"
#include "Rounding.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <vector>

namespace qv {

namespace {

// A converted image has 72 dots per inch; the bitmap keeps dots per metre.
constexpr int DotsPerMetre(int dotsPerInch) {
    return (dotsPerInch * 10000 + 127) / 254;
}
constexpr int NewResolution = DotsPerMetre(72);

std::unique_ptr<TFImage> NewImage(const TFImage& source, bool grey, int bpp) {
    auto image = std::make_unique<TFImage>(source.Messages());
    const int status =
        grey ? image->AllocateGrey(source.Width, source.Height, NewResolution, NewResolution, bpp)
             : image->AllocateRGB(source.Width, source.Height, NewResolution, NewResolution, bpp);
    if (status != 0) return nullptr;
    return image;
}

// The new image is only handed over once it can be shown.
std::unique_ptr<TFImage> Finished(std::unique_ptr<TFImage> image) {
    image->ComputeDisplayRange();
    if (image->UpdateBitmap() != 0) return nullptr;
    return image;
}

// --- colour to grey -----------------------------------------------------------------------------

// T is the channel type: bytes (blue, green, red) or words (red, green, blue); the order does not
// matter for a sum. The integer sum is exact in a float, so one division rounds it correctly.
template <class T> void MeanOfChannels(const TFImage& colour, TFImage& grey) {
    const int w = colour.Width;
    ParallelRows(colour.Height, w, HardwareThreads(), [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            const T* s = reinterpret_cast<const T*>(colour.Row(y));
            auto* d = reinterpret_cast<float*>(grey.Row(y));
            for (int x = 0; x < w; ++x, s += 3)
                d[x] = static_cast<float>(s[0] + s[1] + s[2]) / 3.0f;
        }
    });
}

// --- grey to colour -----------------------------------------------------------------------------

// value -> 255 / (max - min) * (value - min) (or 65535), in extended precision and kept as a
// float. All samples equal (max = min) has no scale: those images become black, scale 0.
struct TStretch {
    long double Scale = 0;
    float Min = 0;

    float operator()(float value) const {
        return static_cast<float>(Scale * (static_cast<long double>(value) - Min));
    }
};

// The data's own range: the minimum starts at 2e32 and the maximum at 0; NaN moves neither.
template <class T> TStretch StretchOf(const TFImage& grey, float top) {
    float low = 2e32f, high = 0;
    for (int y = 0; y < grey.Height; ++y) {
        const T* row = reinterpret_cast<const T*>(grey.Row(y));
        for (int x = 0; x < grey.Width; ++x) {
            const float v = static_cast<float>(row[x]);
            low = v < low ? v : low;
            high = v > high ? v : high;
        }
    }
    TStretch stretch;
    stretch.Min = low;
    if (high != low)
        stretch.Scale = static_cast<long double>(top) /
                        (static_cast<long double>(high) - static_cast<long double>(low));
    return stretch;
}

// L is the output channel type (byte or word); every channel gets the same level.
template <class L> L Level(float c) {
    return static_cast<L>(ClampRound(c, static_cast<float>(std::numeric_limits<L>::max())));
}

// S is the grey sample type. 16-bit samples go through a table of all 65536 levels: the same
// arithmetic, once per value instead of once per pixel.
template <class S, class L> void StretchRows(const TFImage& grey, TFImage& colour) {
    const TStretch stretch = StretchOf<S>(grey, std::numeric_limits<L>::max());
    std::vector<L> table;
    if constexpr (sizeof(S) == 2) {
        table.resize(65536);
        for (int v = 0; v < 65536; ++v)
            table[v] = Level<L>(stretch(static_cast<float>(v)));
    }
    const int w = grey.Width;
    ParallelRows(grey.Height, w, HardwareThreads(), [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            const S* s = reinterpret_cast<const S*>(grey.Row(y));
            L* d = reinterpret_cast<L*>(colour.Row(y));
            for (int x = 0; x < w; ++x, d += 3) {
                L level;
                if constexpr (sizeof(S) == 2)
                    level = table[s[x]];
                else
                    level = Level<L>(stretch(s[x]));
                d[0] = d[1] = d[2] = level;
            }
        }
    });
}

template <class L> std::unique_ptr<TFImage> GreyToColour(const TFImage& grey, int bpp) {
    const TImageKind kind = grey.Kind();
    if (kind != TImageKind::Grey16 && kind != TImageKind::Grey32) return nullptr;
    auto colour = NewImage(grey, false, bpp);
    if (!colour) return nullptr;
    if (kind == TImageKind::Grey16)
        StretchRows<std::uint16_t, L>(grey, *colour);
    else
        StretchRows<float, L>(grey, *colour);
    return Finished(std::move(colour));
}

// --- crop and flips -----------------------------------------------------------------------------

std::size_t BytesPerPixel(const TFImage& image) {
    return image.BPP / 8u;
}

template <std::size_t N> struct TPixelBytes { std::uint8_t Bytes[N]; };

template <std::size_t N> void ReversePixels(TFImage& image) {
    for (int y = 0; y < image.Height; ++y) {
        auto* row = reinterpret_cast<TPixelBytes<N>*>(image.Row(y));
        std::reverse(row, row + image.Width);
    }
}

// Processing kinds only: 2, 3, 4 or 6 bytes per pixel.
void ReverseEachRow(TFImage& image) {
    using TReverse = void (*)(TFImage&);
    static constexpr TReverse bySize[] = {nullptr,          nullptr,          ReversePixels<2>,
                                          ReversePixels<3>, ReversePixels<4>, nullptr,
                                          ReversePixels<6>};
    bySize[BytesPerPixel(image)](image);
}

} // namespace

std::unique_ptr<TFImage> ConvertToGrey32(const TFImage& image) {
    const TImageKind kind = image.Kind();
    if (kind != TImageKind::RGB24 && kind != TImageKind::RGB48) return nullptr;
    auto grey = NewImage(image, true, 32);
    if (!grey) return nullptr;
    if (kind == TImageKind::RGB24)
        MeanOfChannels<std::uint8_t>(image, *grey);
    else
        MeanOfChannels<std::uint16_t>(image, *grey);
    return Finished(std::move(grey));
}

bool HasGreyPalette(const TFImage& image) {
    if (image.Kind() != TImageKind::Palettised || image.BPP != 8) return false;
    const RGBQUAD* palette = image.GetPalette();
    const unsigned colours = image.GetColorsUsed();
    if (!palette || colours == 0) return false;
    for (unsigned i = 0; i < colours; ++i)
        if (palette[i].rgbRed != palette[i].rgbGreen || palette[i].rgbGreen != palette[i].rgbBlue)
            return false;
    return true;
}

std::unique_ptr<TFImage> ConvertToGrey16(const TFImage& image) {
    if (!HasGreyPalette(image)) return nullptr;
    auto grey = NewImage(image, true, 16);
    if (!grey) return nullptr;
    // One level per index; an index past the palette's end has none and reads as 0.
    std::array<std::uint16_t, 256> level{};
    const RGBQUAD* palette = image.GetPalette();
    const unsigned colours = std::min(image.GetColorsUsed(), 256u);
    for (unsigned i = 0; i < colours; ++i)
        level[i] = static_cast<std::uint16_t>(palette[i].rgbRed * 257);
    const int w = image.Width;
    ParallelRows(image.Height, w, HardwareThreads(), [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            const std::uint8_t* s = image.Row(y);
            auto* d = reinterpret_cast<std::uint16_t*>(grey->Row(y));
            for (int x = 0; x < w; ++x)
                d[x] = level[s[x]];
        }
    });
    return Finished(std::move(grey));
}

std::unique_ptr<TFImage> ConvertToRGB24(const TFImage& image) {
    return GreyToColour<std::uint8_t>(image, 24);
}

std::unique_ptr<TFImage> ConvertToRGB48(const TFImage& image) {
    return GreyToColour<std::uint16_t>(image, 48);
}

int CropImage(TFImage& image, int left, int top, int right, int bottom) {
    if (!IsProcessingKind(image.Kind())) return -1;
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, image.Width - 1);
    bottom = std::min(bottom, image.Height - 1);
    const int w = right - left;
    const int h = bottom - top;
    if (w <= 0 || h <= 0) return 0;

    // The kept pixels in their own format: exact for every kind, and the image stays whole until
    // its new bitmap exists.
    const std::size_t pixelBytes = BytesPerPixel(image);
    const std::size_t rowBytes = static_cast<std::size_t>(w) * pixelBytes;
    TPageBuffer kept;
    if (!kept.Allocate(rowBytes * h)) return -1;
    for (int y = 0; y < h; ++y)
        std::memcpy(kept.As<std::uint8_t>() + y * rowBytes,
                    image.Row(top + y) + static_cast<std::size_t>(left) * pixelBytes, rowBytes);

    const int rx = image.ResolutionX, ry = image.ResolutionY, bpp = image.BPP;
    const int status =
        image.IsGrey ? image.AllocateGrey(w, h, rx, ry, bpp) : image.AllocateRGB(w, h, rx, ry, bpp);
    if (status != 0) return -1;
    for (int y = 0; y < h; ++y)
        std::memcpy(image.Row(y), kept.As<std::uint8_t>() + y * rowBytes, rowBytes);

    if (image.IsGrey) {
        SetIntKeyword(image.Header, "NAXIS1", w);
        SetIntKeyword(image.Header, "NAXIS2", h);
        image.ComputeDisplayRange();
    }
    return image.UpdateBitmap();
}

// The flips move whole pixels in their own format, which is what a round trip through planes
// gives back for every kind, and need no plane. Without an undo state (no memory for it) the flip
// still goes on: it is its own inverse.
int FlipHorizontal(TFImage& image, TDataContainerUndo& undo) {
    if (!IsProcessingKind(image.Kind())) return -1;
    SaveUndo(image, undo);
    ReverseEachRow(image);
    return image.UpdateBitmap();
}

int FlipVertical(TFImage& image, TDataContainerUndo& undo) {
    if (!IsProcessingKind(image.Kind())) return -1;
    SaveUndo(image, undo);
    const std::size_t rowBytes = static_cast<std::size_t>(image.Width) * BytesPerPixel(image);
    for (int y = 0, z = image.Height - 1; y < z; ++y, --z)
        std::swap_ranges(image.Row(y), image.Row(y) + rowBytes, image.Row(z));
    return image.UpdateBitmap();
}

} // namespace qv
