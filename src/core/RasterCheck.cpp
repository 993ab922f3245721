#include "RasterCheck.h"

#include "MemoryBudget.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <vector>

namespace qv {

namespace {

using TBytes = std::vector<std::uint8_t>;

// The first bytes of the file; fewer when it is shorter.
TBytes Head(const std::string& name, std::size_t count) {
    TBytes bytes(count);
    FILE* file = std::fopen(name.c_str(), "rb");
    if (!file) return {};
    bytes.resize(std::fread(bytes.data(), 1, count, file));
    std::fclose(file);
    return bytes;
}

std::uint32_t Little(const TBytes& b, std::size_t at, int size) {
    std::uint32_t v = 0;
    for (int i = size; i-- > 0;)
        v = v << 8 | b[at + static_cast<std::size_t>(i)];
    return v;
}

std::uint32_t Big(const TBytes& b, std::size_t at, int size) {
    std::uint32_t v = 0;
    for (int i = 0; i < size; ++i)
        v = v << 8 | b[at + static_cast<std::size_t>(i)];
    return v;
}

// Products of declared sizes, which a hostile header makes as large as it likes: they stop at
// the largest size rather than wrap.
std::size_t Times(std::uint64_t a, std::uint64_t b) {
    __extension__ typedef unsigned __int128 TWide;
    const TWide product = static_cast<TWide>(a) * b;
    return product > SIZE_MAX ? SIZE_MAX : static_cast<std::size_t>(product);
}

std::size_t Plus(std::size_t a, std::size_t b) {
    return a > SIZE_MAX - b ? SIZE_MAX : a + b;
}

std::size_t RowBytes(std::uint64_t width, std::uint64_t bits) {
    return Times(width, bits) / 8 + (Times(width, bits) % 8 != 0);
}

// FreeImage's rows start on four-byte boundaries.
std::size_t Pitch(std::uint64_t width, std::uint64_t bits) {
    return Plus(Times(width, bits), 31) / 32 * 4;
}

// Uncompressed rows (BI_RGB, BI_BITFIELDS, BI_ALPHABITFIELDS) are stored whole, each padded to
// four bytes, after the offset of the file header.
void BMPBound(const TBytes& head, TRasterPromise& promise, std::size_t& pixelOffset) {
    if (head.size() < 30 || head[0] != 'B' || head[1] != 'M') return;
    pixelOffset = Little(head, 10, 4);
    const std::uint32_t infoSize = Little(head, 14, 4);
    std::uint64_t width = 0, height = 0, bits = 0, compression = 0;
    if (infoSize == 12) {
        width = Little(head, 18, 2);
        height = Little(head, 20, 2);
        bits = Little(head, 24, 2);
    } else if (head.size() >= 34) {
        const auto w = static_cast<std::int32_t>(Little(head, 18, 4));
        const auto h = static_cast<std::int32_t>(Little(head, 22, 4));
        width = static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(w)));
        height = static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(h)));
        bits = Little(head, 28, 2);
        compression = Little(head, 30, 4);
    } else {
        return;
    }
    if (compression == 0 || compression == 3 || compression == 6)
        promise.MinimumFileBytes = Plus(pixelOffset, Times(Pitch(width, bits), height));
}

// Deflate turns at most 1032 bytes into one: a 258-byte match in a one-bit length code and a
// one-bit distance code. The rows' filter bytes are left out, which only lowers the bound.
void PNGBound(const TBytes& head, TRasterPromise& promise) {
    if (head.size() < 29 || Big(head, 12, 4) != 0x49484452) return; // "IHDR"
    const std::uint64_t width = Big(head, 16, 4), height = Big(head, 20, 4);
    const std::uint64_t depth = head[24];
    std::uint64_t channels = 1;
    switch (head[25]) {
    case 2:
        channels = 3;
        break;
    case 4:
        channels = 2;
        break;
    case 6:
        channels = 4;
        break;
    default:
        break;
    }
    promise.MinimumFileBytes = Times(RowBytes(width, depth * channels), height) / 1032;
}

// The frame header (SOFn) gives the size and the sampling of the components. With Huffman
// coding every block of the first scan takes at least one bit, and there is at least one block
// for each MCU. A progressive decoder holds every coefficient of the picture.
void JPEGBound(const std::string& name, TRasterPromise& promise) {
    const TBytes head = Head(name, 256 * 1024);
    for (std::size_t at = 2; at + 4 <= head.size();) {
        if (head[at] != 0xFF) return;
        const std::uint8_t marker = head[at + 1];
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        const std::size_t length = Big(head, at + 2, 2);
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (!frame) {
            if (marker == 0xDA || length < 2) return; // scan data: no frame header before it
            at += 2 + length;
            continue;
        }
        if (at + 10 > head.size()) return;
        const std::uint64_t height = Big(head, at + 5, 2), width = Big(head, at + 7, 2);
        const std::size_t components = head[at + 9];
        std::uint64_t hMax = 1, vMax = 1;
        for (std::size_t c = 0; c < components && at + 12 + 3 * c <= head.size(); ++c) {
            const std::uint8_t sampling = head[at + 11 + 3 * c];
            hMax = std::max<std::uint64_t>(hMax, sampling >> 4);
            vMax = std::max<std::uint64_t>(vMax, sampling & 15);
        }
        const bool arithmetic = marker >= 0xC9 && marker != 0xCC;
        const bool progressive = (marker & 3) == 2;
        if (!arithmetic)
            promise.MinimumFileBytes = (width / (8 * hMax)) * (height / (8 * vMax)) / 8;
        if (progressive) promise.DecodeBytes = Times(width * height, components * 2);
        return;
    }
}

// Formats FreeImage cannot read without their pixels: the size from their own headers, and a
// bitmap as deep as FreeImage could make of them. False when the header is not of that form.
bool HeaderPromise(FREE_IMAGE_FORMAT format, const TBytes& head, TRasterPromise& promise) {
    auto set = [&](std::uint32_t width, std::uint32_t height, int bits) {
        promise.Width = static_cast<int>(std::min<std::uint32_t>(width, INT32_MAX));
        promise.Height = static_cast<int>(std::min<std::uint32_t>(height, INT32_MAX));
        promise.BitsPerPixel = bits;
        return true;
    };
    if (format == FIF_GIF && head.size() >= 10)
        return set(Little(head, 6, 2), Little(head, 8, 2), 32);
    if (format == FIF_SGI && head.size() >= 12) return set(Big(head, 6, 2), Big(head, 8, 2), 64);
    if (format == FIF_DDS && head.size() >= 20)
        return set(Little(head, 16, 4), Little(head, 12, 4), 32);
    if (format == FIF_J2K || format == FIF_JP2) {
        // The codestream's SIZ segment follows its SOC marker: the reference grid less its
        // offsets, and the number of components.
        const std::uint8_t siz[] = {0xFF, 0x4F, 0xFF, 0x51};
        const auto at = std::search(head.begin(), head.end(), std::begin(siz), std::end(siz));
        const auto i = static_cast<std::size_t>(at - head.begin());
        if (at == head.end() || i + 42 > head.size()) return false;
        const std::uint32_t xs = Big(head, i + 8, 4), ys = Big(head, i + 12, 4);
        const std::uint32_t xo = Big(head, i + 16, 4), yo = Big(head, i + 20, 4);
        return set(xs > xo ? xs - xo : 0, ys > yo ? ys - yo : 0,
                   16 * std::clamp<int>(static_cast<int>(Big(head, i + 40, 2)), 1, 4));
    }
    return false;
}

} // namespace

std::size_t RasterLoadBytes(const TRasterPromise& promise) {
    const std::uint64_t w = static_cast<std::uint64_t>(promise.Width);
    const std::uint64_t h = static_cast<std::uint64_t>(promise.Height);
    // The bitmap, one conversion of it to a kind the document holds, the screen bitmap.
    const std::size_t bitmap = Times(Pitch(w, static_cast<std::uint64_t>(promise.BitsPerPixel)), h);
    return Plus(Plus(Times(bitmap, 2), Times(Pitch(w, 24), h)), promise.DecodeBytes);
}

std::string RasterFault(const std::string& name, FREE_IMAGE_FORMAT format) {
    struct stat st;
    if (stat(name.c_str(), &st) != 0) return "";
    TRasterPromise promise;
    if (FreeImage_FIFSupportsNoPixels(format)) {
        FIBITMAP* header = FreeImage_Load(format, name.c_str(), FIF_LOAD_NOPIXELS);
        if (!header) return "";
        promise.Width = static_cast<int>(FreeImage_GetWidth(header));
        promise.Height = static_cast<int>(FreeImage_GetHeight(header));
        promise.BitsPerPixel = static_cast<int>(FreeImage_GetBPP(header));
        FreeImage_Unload(header);
    } else if (!HeaderPromise(format, Head(name, 4096), promise)) {
        return "";
    }

    const auto fileBytes = static_cast<std::size_t>(st.st_size);
    std::size_t pixelOffset = 0;
    if (format == FIF_BMP) BMPBound(Head(name, 64), promise, pixelOffset);
    if (format == FIF_PNG) PNGBound(Head(name, 64), promise);
    if (format == FIF_JPEG) JPEGBound(name, promise);
    if (pixelOffset > fileBytes) return "its pixel data would begin past its end";
    if (promise.MinimumFileBytes > fileBytes)
        return "its header declares " + std::to_string(promise.Width) + " x " +
               std::to_string(promise.Height) + " pixels, more than its " +
               std::to_string(fileBytes) + " bytes can hold";
    const std::string shortfall = MemoryShortfall(RasterLoadBytes(promise), MemoryBudgetBytes());
    return shortfall.empty() ? "" : "it " + shortfall;
}

} // namespace qv
