#include "ScreenRender.h"

#include "core/ParallelRows.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <exception>
#include <immintrin.h>
#include <memory>
#include <vector>

namespace qv {
namespace {

static_assert(std::endian::native == std::endian::little, "pixels are packed little-endian");

// A screen pixel packed as blue | green << 8 | red << 16: its bytes in screen order.
using TPacked = std::uint32_t;

constexpr TPacked Pack(unsigned red, unsigned green, unsigned blue) {
    return blue | green << 8 | red << 16;
}
constexpr TPacked PackGrey(std::uint8_t grey) {
    return grey * 0x010101u;
}

// The stretch of one value onto a byte: clamped to 0..255 (NaN to 0), then rounded half to even.
// Clamping first gives the same byte as rounding first and keeps the rounding in range.
inline std::uint8_t StretchByte(double x) {
    if (!(x >= 0)) return 0;
    if (x > 255) return 255;
    return static_cast<std::uint8_t>(std::nearbyint(x));
}

// Writes width packed pixels to a screen row. Eight pixels go out as three 64-bit stores rather
// than 24 byte stores: rendering is bound by these writes.
template <class PixelAt> void WriteRow(std::uint8_t* out, int width, PixelAt&& pixelAt) {
    int x = 0;
    for (; x + 8 <= width; x += 8, out += 24) {
        std::uint64_t p[8];
        for (int i = 0; i < 8; ++i)
            p[i] = pixelAt(x + i);
        const std::uint64_t w[3] = {p[0] | p[1] << 24 | p[2] << 48,
                                    p[2] >> 16 | p[3] << 8 | p[4] << 32 | p[5] << 56,
                                    p[5] >> 8 | p[6] << 16 | p[7] << 40};
        std::memcpy(out, w, sizeof w);
    }
    for (; x < width; ++x, out += 3) {
        const TPacked p = pixelAt(x);
        out[0] = static_cast<std::uint8_t>(p);
        out[1] = static_cast<std::uint8_t>(p >> 8);
        out[2] = static_cast<std::uint8_t>(p >> 16);
    }
}

// Calls drawRow(source row, screen row) for every row from the top, on both cores: rows are
// independent, so the picture does not depend on the split.
template <class DrawRow> void DrawRows(FIBITMAP* dib, TScreenBitmap& screen, DrawRow&& drawRow) {
    const int height = screen.Height();
    ParallelRows(height, screen.Width(), HardwareThreads(), [&](int first, int last) {
        for (int y = first; y < last; ++y)
            drawRow(FreeImage_GetScanLine(dib, height - 1 - y), screen.Row(y));
    });
}

template <class Sample, class PixelOf>
void DrawSamples(FIBITMAP* dib, TScreenBitmap& screen, PixelOf&& pixelOf) {
    const int width = screen.Width();
    DrawRows(dib, screen, [&](const std::uint8_t* source, std::uint8_t* out) {
        const auto* row = reinterpret_cast<const Sample*>(source);
        WriteRow(out, width, [&](int x) { return pixelOf(row[x]); });
    });
}

// Palettised 1, 4 and 8 bits through the palette; indexes past the colours used show black.
int DrawPalettised(TFImage& image) {
    const RGBQUAD* palette = image.GetPalette();
    if (!palette) return -1;
    image.PaletteCache = palette;
    std::array<TPacked, 256> colours{};
    const unsigned used = std::min(image.GetColorsUsed(), 256u);
    for (unsigned i = 0; i < used; ++i)
        colours[i] = Pack(palette[i].rgbRed, palette[i].rgbGreen, palette[i].rgbBlue);

    const int width = image.Width;
    const auto drawIndexes = [&](auto indexAt) {
        DrawRows(image.Dib, image.ScreenBitmap, [&](const std::uint8_t* row, std::uint8_t* out) {
            WriteRow(out, width, [&](int x) { return colours[indexAt(row, x)]; });
        });
    };
    if (image.BPP == 8) {
        drawIndexes([](const std::uint8_t* row, int x) { return row[x]; });
    } else if (image.BPP == 4) {
        drawIndexes(
            [](const std::uint8_t* row, int x) { return row[x >> 1] >> (x & 1 ? 0 : 4) & 15; });
    } else {
        drawIndexes(
            [](const std::uint8_t* row, int x) { return row[x >> 3] >> (7 - (x & 7)) & 1; });
    }
    return 0;
}

constexpr unsigned Expand5(unsigned v) {
    return (v << 3) | (v >> 2);
}
constexpr unsigned Expand6(unsigned v) {
    return (v << 2) | (v >> 4);
}

// Packed 16-bit colour: 5-6-5 when the bitmap's masks say so, else 5-5-5 (FreeImage's signed
// 16-bit type included, whose top bit is then ignored).
void DrawPacked16(const TFImage& image, TScreenBitmap& screen) {
    const bool is565 = FreeImage_GetImageType(image.Dib) == FIT_BITMAP &&
                       FreeImage_GetGreenMask(image.Dib) == FI16_565_GREEN_MASK;
    if (is565) {
        DrawSamples<std::uint16_t>(image.Dib, screen, [](unsigned v) {
            return Pack(Expand5(v >> 11 & 31), Expand6(v >> 5 & 63), Expand5(v & 31));
        });
    } else {
        DrawSamples<std::uint16_t>(image.Dib, screen, [](unsigned v) {
            return Pack(Expand5(v >> 10 & 31), Expand5(v >> 5 & 31), Expand5(v & 31));
        });
    }
}

// A 24-bit bitmap of the same size: whole rows copied.
void CopyRows24(FIBITMAP* dib, TScreenBitmap& screen) {
    const std::size_t bytes = static_cast<std::size_t>(screen.Width()) * 3;
    DrawRows(dib, screen,
             [&](const std::uint8_t* row, std::uint8_t* out) { std::memcpy(out, row, bytes); });
}

// Kinds we do not convert ourselves go through FreeImage's own 24-bit conversion.
int DrawConverted(const TFImage& image, TScreenBitmap& screen) {
    std::unique_ptr<FIBITMAP, decltype(&FreeImage_Unload)> converted(
        FreeImage_ConvertTo24Bits(image.Dib), &FreeImage_Unload);
    if (!converted || FreeImage_GetBPP(converted.get()) != 24) return -1;
    CopyRows24(converted.get(), screen);
    return 0;
}

// RGBA32 without its alpha, RGB48 by its high bytes (as FreeImage converts them to 24 bits).
int DrawTo24(const TFImage& image, TScreenBitmap& screen) {
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(image.Dib);
    if (type == FIT_BITMAP && image.BPP == 32) {
        DrawSamples<std::uint32_t>(image.Dib, screen, [](TPacked v) { return v & 0xFFFFFFu; });
        return 0;
    }
    if (type == FIT_RGB16) {
        DrawSamples<FIRGB16>(image.Dib, screen, [](const FIRGB16& v) {
            return Pack(v.red >> 8, v.green >> 8, v.blue >> 8);
        });
        return 0;
    }
    return DrawConverted(image, screen);
}

struct TChannelLimits {
    float Minimum[3] = {2e32f, 2e32f, 2e32f};
    float Maximum[3] = {0, 0, 0};
};

TChannelLimits FindChannelLimits(const TFImage& image) {
    TChannelLimits limits;
    for (int y = 0; y < image.Height; ++y) {
        const auto* row = reinterpret_cast<const float*>(image.Row(y));
        for (int i = 0; i < image.Width * 3; i += 3) {
            for (int c = 0; c < 3; ++c) {
                if (row[i + c] < limits.Minimum[c]) limits.Minimum[c] = row[i + c];
                if (row[i + c] > limits.Maximum[c]) limits.Maximum[c] = row[i + c];
            }
        }
    }
    return limits;
}

// Each channel from its own minimum, scaled by 255 over its maximum (not its range). A channel
// whose maximum is 0 or less cannot be scaled: nothing is drawn.
int DrawRGBF96(const TFImage& image, TScreenBitmap& screen) {
    const TChannelLimits limits = FindChannelLimits(image);
    double scale[3];
    for (int c = 0; c < 3; ++c) {
        if (!(limits.Maximum[c] > 0)) return -1;
        scale[c] = 255.0 / limits.Maximum[c];
    }
    const auto byteOf = [&](float v, int c) {
        return StretchByte((static_cast<double>(v) - limits.Minimum[c]) * scale[c]);
    };
    DrawSamples<FIRGBF>(image.Dib, screen, [&](const FIRGBF& v) {
        return Pack(byteOf(v.red, 0), byteOf(v.green, 1), byteOf(v.blue, 2));
    });
    return 0;
}

void DrawWhite(const TFImage& image, TScreenBitmap& screen) {
    const std::size_t bytes = static_cast<std::size_t>(screen.Width()) * 3;
    DrawRows(image.Dib, screen,
             [&](const std::uint8_t*, std::uint8_t* out) { std::memset(out, 255, bytes); });
}

// DisplayMin shows black and DisplayMax white, linearly between; a DisplayMax below DisplayMin
// gives a negative picture.
double StretchScale(const TFImage& image) {
    return 255.0 / (static_cast<double>(image.DisplayMax) - static_cast<double>(image.DisplayMin));
}

// Eight samples through the table into the eight bytes of one word, first sample lowest.
inline std::uint64_t TableBytes8(const std::uint16_t* samples, const std::uint8_t* table) {
    std::uint64_t four[2];
    std::memcpy(four, samples, sizeof four);
    std::uint64_t bytes = 0;
    for (int i = 0; i < 8; ++i)
        bytes |= std::uint64_t{table[four[i / 4] >> (16 * (i % 4)) & 0xFFFF]} << (8 * i);
    return bytes;
}

// The Grey16 row sixteen samples at a time: the looked-up bytes are tripled into blue, green and
// red by three byte shuffles. This loop bounds the rendering of big grey frames.
__attribute__((target("ssse3"))) void GreyRow16Shuffled(const std::uint16_t* samples,
                                                        const std::uint8_t* table, int width,
                                                        std::uint8_t* out) {
    const __m128i triple[3] = {
        _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5),
        _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10),
        _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15)};
    int x = 0;
    for (; x + 16 <= width; x += 16, out += 48) {
        const __m128i greys =
            _mm_set_epi64x(static_cast<long long>(TableBytes8(samples + x + 8, table)),
                           static_cast<long long>(TableBytes8(samples + x, table)));
        for (int i = 0; i < 3; ++i)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * i),
                             _mm_shuffle_epi8(greys, triple[i]));
    }
    WriteRow(out, width - x, [&](int i) { return PackGrey(table[samples[x + i]]); });
}

// Grey16 through a table of every sample value, built anew for each call. An image with fewer
// samples than the table has entries is stretched sample by sample: the table would cost more.
void DrawGrey16(const TFImage& image, TScreenBitmap& screen) {
    const double low = image.DisplayMin;
    const double scale = StretchScale(image);
    constexpr std::size_t TableSize = 65536;
    if (static_cast<std::size_t>(screen.Width()) * screen.Height() < TableSize) {
        DrawSamples<std::uint16_t>(image.Dib, screen, [low, scale](std::uint16_t u) {
            return PackGrey(StretchByte((u - low) * scale));
        });
        return;
    }
    std::vector<std::uint8_t> table(TableSize);
    for (unsigned u = 0; u < table.size(); ++u)
        table[u] = StretchByte((u - low) * scale);
    const std::uint8_t* greys = table.data();
    if (__builtin_cpu_supports("ssse3")) {
        const int width = screen.Width();
        DrawRows(image.Dib, screen, [&](const std::uint8_t* row, std::uint8_t* out) {
            GreyRow16Shuffled(reinterpret_cast<const std::uint16_t*>(row), greys, width, out);
        });
        return;
    }
    DrawSamples<std::uint16_t>(image.Dib, screen,
                               [greys](std::uint16_t u) { return PackGrey(greys[u]); });
}

// Grey32 (and FreeImage's unsigned 32-bit type, whose words are read as floats) per sample.
void DrawGrey32(const TFImage& image, TScreenBitmap& screen) {
    const double low = image.DisplayMin;
    const double scale = StretchScale(image);
    DrawSamples<float>(image.Dib, screen, [low, scale](float v) {
        return PackGrey(StretchByte((static_cast<double>(v) - low) * scale));
    });
}

// The picture itself: RGB24 copied, packed 16-bit colour expanded, anything else converted.
int DrawPlain(const TFImage& image, TScreenBitmap& screen) {
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(image.Dib);
    if (type == FIT_BITMAP && image.BPP == 24) {
        CopyRows24(image.Dib, screen);
        return 0;
    }
    if (image.BPP == 16 || image.BPP == 15) {
        DrawPacked16(image, screen);
        return 0;
    }
    return DrawConverted(image, screen);
}

int Render(TFImage& image) {
    TScreenBitmap& screen = image.ScreenBitmap;
    const int bpp = image.BPP;
    if (bpp == 1 || bpp == 4 || (bpp == 8 && !image.IsGrey)) return DrawPalettised(image);
    if (bpp == 48 || (bpp == 32 && !image.IsGrey)) return DrawTo24(image, screen);
    if (bpp == 96 && !image.IsGrey) return DrawRGBF96(image, screen);
    if (image.IsGrey && image.DisplayMin == image.DisplayMax) {
        DrawWhite(image, screen);
        return 0;
    }
    if (image.IsGrey && bpp == 16) {
        DrawGrey16(image, screen);
        return 0;
    }
    if (image.IsGrey && bpp == 32) {
        DrawGrey32(image, screen);
        return 0;
    }
    return DrawPlain(image, screen);
}

} // namespace

int RenderScreenBitmap(TFImage& image) {
    try {
        if (!image.ScreenBitmap.SetSize(image.Width, image.Height)) return -1;
        if (!image.Dib) return -1;
        if (FreeImage_GetWidth(image.Dib) != static_cast<unsigned>(image.Width) ||
            FreeImage_GetHeight(image.Dib) != static_cast<unsigned>(image.Height))
            return -1;
        return Render(image);
    } catch (const std::exception&) {
        return -1;
    }
}

} // namespace qv
