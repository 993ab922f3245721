/*
 * Carries images between the program and the system clipboard as device-independent bitmaps.
 * Copying takes the image's own DIB when other programs can read it, otherwise a 24-bit picture of
 * the screen, and offers it with a BMP file header and as a QImage. Pasting goes the other way:
 * the file header is cut off, a plain block is returned as it is, and anything else is decoded by
 * Qt and rebuilt as 24 bits. The header helpers do not check bounds, so their callers test the
 * block's size first.
 */
#include "app/ClipboardBridge.h"

#include "view/QtBitmap.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <cstring>

namespace qv {

namespace {

const QString BmpFormat = QStringLiteral("image/bmp");
constexpr std::size_t FileHeaderSize = 14;
constexpr std::size_t InfoHeaderSize = 40;

// The info header's fields that decide how the block is read.
struct TInfo {
    std::uint32_t Size = 0;
    std::int32_t Width = 0, Height = 0;
    std::uint16_t Planes = 0, BitCount = 0;
    std::uint32_t Compression = 0, ColorsUsed = 0;
};

// Copies through memcpy because a field may lie at an address not aligned for T. The caller must
// make sure that offset plus the size of T lies within the block.
template <class T> T ReadAt(const std::uint8_t* p, std::size_t offset) {
    T v;
    std::memcpy(&v, p + offset, sizeof v);
    return v; // DIB fields are little-endian, as this machine
}
template <class T> void WriteAt(std::vector<std::uint8_t>& block, std::size_t offset, T v) {
    std::memcpy(block.data() + offset, &v, sizeof v);
}

// Touches the first 36 bytes, so the caller must already have found at least InfoHeaderSize bytes.
TInfo ReadInfoHeader(const std::uint8_t* p) {
    TInfo i;
    i.Size = ReadAt<std::uint32_t>(p, 0);
    i.Width = ReadAt<std::int32_t>(p, 4);
    i.Height = ReadAt<std::int32_t>(p, 8);
    i.Planes = ReadAt<std::uint16_t>(p, 12);
    i.BitCount = ReadAt<std::uint16_t>(p, 14);
    i.Compression = ReadAt<std::uint32_t>(p, 16);
    i.ColorsUsed = ReadAt<std::uint32_t>(p, 32);
    return i;
}

// Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, giving (120 + 31) / 32
// * 4 = 16 bytes. A negative height marks top-down rows and counts by its size; it is widened
// before negation because the lowest 32-bit value has no positive counterpart.
std::size_t PixelBytes(const TInfo& i) {
    const std::size_t pitch = (static_cast<std::size_t>(i.Width) * i.BitCount + 31) / 32 * 4;
    return pitch *
           static_cast<std::size_t>(i.Height < 0 ? -static_cast<std::int64_t>(i.Height) : i.Height);
}

// A block that TFImage::LoadFromDIB reads as it is: a 40-byte header, bottom-up rows,
// uncompressed, and every byte the header promises present.
bool IsPlainDIB(const std::vector<std::uint8_t>& dib) {
    if (dib.size() < InfoHeaderSize) return false;
    const TInfo i = ReadInfoHeader(dib.data());
    const bool depthOK = i.BitCount == 1 || i.BitCount == 4 || i.BitCount == 8 ||
                         i.BitCount == 16 || i.BitCount == 24 || i.BitCount == 32;
    // Compression 3 means the pixels are uncompressed but their colour masks follow the header.
    const bool compressionOK = i.Compression == 0 || (i.Compression == 3 && i.BitCount >= 16);
    if (i.Size != InfoHeaderSize || i.Width <= 0 || i.Height <= 0 || i.Planes != 1 || !depthOK ||
        !compressionOK)
        return false;
    std::size_t colours = i.ColorsUsed;
    // A count of 0 stands for a full palette, so 4 bits per pixel means 16 entries.
    if (colours == 0 && i.BitCount <= 8) colours = std::size_t{1} << i.BitCount;
    if (i.BitCount > 8) colours = 0;
    const std::size_t masks = i.Compression == 3 ? 12 : 0;
    // For a 10 by 10 image of 8 bits with a full palette this asks for 40 + 4 * 256 + 12 * 10 =
    // 1184 bytes. More than that is accepted.
    return colours <= 256 && dib.size() >= InfoHeaderSize + masks + 4 * colours + PixelBytes(i);
}

// The DIB with the file header that turns it into a BMP file. The pixels are the block's last
// bytes, which places them whatever lies between header and rows.
QByteArray BMPFromDIB(const std::vector<std::uint8_t>& dib) {
    if (dib.size() < InfoHeaderSize) return {};
    const std::size_t pixels = PixelBytes(ReadInfoHeader(dib.data()));
    // Compared by subtraction, which cannot wrap after the size test above; adding to a huge pixel
    // count could.
    if (pixels > dib.size() - InfoHeaderSize) return {};
    std::vector<std::uint8_t> file(FileHeaderSize + dib.size(), 0);
    file[0] = 'B';
    file[1] = 'M';
    WriteAt<std::uint32_t>(file, 2, static_cast<std::uint32_t>(file.size()));
    // Where the rows start in the file. A 24-bit image of 5 by 2 has 32 pixel bytes in a file of
    // 14 + 40 + 32 = 86, so the value is 54.
    WriteAt<std::uint32_t>(file, 10, static_cast<std::uint32_t>(file.size() - pixels));
    std::memcpy(file.data() + FileHeaderSize, dib.data(), dib.size());
    return QByteArray(reinterpret_cast<const char*>(file.data()),
                      static_cast<qsizetype>(file.size()));
}

// Checks no more than the length and the "BM" mark; the info header inside is judged afterwards by
// IsPlainDIB.
std::vector<std::uint8_t> DIBFromBMP(const QByteArray& bmp) {
    if (bmp.size() < static_cast<qsizetype>(FileHeaderSize + InfoHeaderSize) || bmp[0] != 'B' ||
        bmp[1] != 'M')
        return {};
    return std::vector<std::uint8_t>(bmp.begin() + FileHeaderSize, bmp.end());
}

// Kinds whose FreeImage header other programs read correctly: standard bitmaps of the depths a
// DIB knows; 16 bits as 5-5-5 or with its colour masks in the block.
bool DIBDescribes(const TFImage& image) {
    if (!image.Dib || FreeImage_GetImageType(image.Dib) != FIT_BITMAP) return false;
    switch (image.BPP) {
    case 1:
    case 4:
    case 8:
    case 24:
    case 32:
        return true;
    case 16:
        // Without masks in the block a reader takes 16 bits as 5-5-5, so a 5-6-5 image passes only
        // when its header says that the masks are there.
        return FreeImage_GetGreenMask(image.Dib) == FI16_555_GREEN_MASK ||
               FreeImage_GetInfoHeader(image.Dib)->biCompression == 3;
    default:
        return false;
    }
}

} // namespace

std::vector<std::uint8_t> DIBFromQImage(const QImage& picture) {
    if (picture.isNull()) return {};
    const QImage bgr = picture.convertToFormat(QImage::Format_BGR888);
    const int width = bgr.width(), height = bgr.height();
    // Rounds the row up to a multiple of 4: 5 pixels take 15 bytes and get a pitch of 16. The copy
    // below moves just the 15, leaving the padding at the zero the vector was filled with.
    const std::size_t pitch = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    std::vector<std::uint8_t> dib(InfoHeaderSize + pitch * height, 0);
    WriteAt<std::uint32_t>(dib, 0, InfoHeaderSize);
    WriteAt<std::int32_t>(dib, 4, width);
    WriteAt<std::int32_t>(dib, 8, height);
    WriteAt<std::uint16_t>(dib, 12, 1);
    WriteAt<std::uint16_t>(dib, 14, 24);
    WriteAt<std::uint32_t>(dib, 20, static_cast<std::uint32_t>(pitch * height));
    WriteAt<std::int32_t>(dib, 24, bgr.dotsPerMeterX());
    WriteAt<std::int32_t>(dib, 28, bgr.dotsPerMeterY());
    for (int y = 0; y < height; ++y) // DIB rows run bottom-up
        std::memcpy(dib.data() + InfoHeaderSize + pitch * (height - 1 - y), bgr.constScanLine(y),
                    static_cast<std::size_t>(width) * 3);
    return dib;
}

bool PutImageOnClipboard(const TFImage& image) {
    std::vector<std::uint8_t> dib;
    QImage picture;
    if (DIBDescribes(image)) {
        dib = image.SaveToDIB();
        picture = QImage::fromData(BMPFromDIB(dib), "BMP");
    } else {
        // The deep copy gives the clipboard pixels of its own, independent of the image's screen
        // bitmap.
        picture = ScreenImage(image.ScreenBitmap).copy(); // what the user sees
        dib = DIBFromQImage(picture);
    }
    const QByteArray bmp = BMPFromDIB(dib);
    // Tested before the clipboard is touched, so a failure here leaves its present contents alone.
    if (bmp.isEmpty()) return false;
    auto* data = new QMimeData;
    data->setData(BmpFormat, bmp);
    if (!picture.isNull()) data->setImageData(picture);
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The clipboard takes ownership of data, which must not be used or deleted afterwards.
    // setMimeData returns nothing, so success is found by reading the contents back and looking
    // for the format.
    clipboard->setMimeData(data);
    const QMimeData* now = clipboard->mimeData();
    return now && now->hasFormat(BmpFormat);
}

bool ClipboardHasImage() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && (data->hasFormat(BmpFormat) || data->hasImage());
}

// Prefers "image/bmp", whose block can keep its palette and depth, over the QImage, which always
// becomes 24 bits. BMP data that Qt cannot decode either falls through to the QImage, if one is
// offered.
std::vector<std::uint8_t> DIBFromClipboard() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data) return {};
    if (data->hasFormat(BmpFormat)) {
        const QByteArray bmp = data->data(BmpFormat);
        std::vector<std::uint8_t> dib = DIBFromBMP(bmp);
        if (IsPlainDIB(dib)) return dib;
        // Other header versions, top-down or compressed rows: let Qt's reader decode them.
        dib = DIBFromQImage(QImage::fromData(bmp, "BMP"));
        if (!dib.empty()) return dib;
    }
    if (data->hasImage()) return DIBFromQImage(qvariant_cast<QImage>(data->imageData()));
    return {};
}

void ClearClipboardContents() {
    QGuiApplication::clipboard()->clear();
}

} // namespace qv
