/*
 * Builds the table of damaged files as byte arrays, and a few special inputs on disk. Most raster
 * entries start as noise encoded by FreeImage, which is then cut short or has header fields
 * overwritten at known offsets; the TIFF is laid out by hand. FITS entries are joined from
 * 80-character cards and patterned data, or written by cfitsio into a temporary folder, read back
 * and altered. Failed checks throw through Require, so a test does not go on with a file that
 * lacks its intended fault.
 */
#include "HostileFiles.h"

#include "ImageFixtures.h"
#include "TempDir.h"

#include <fitsio.h>
#include <sys/stat.h>

#include <algorithm>
#include <stdexcept>

namespace qv::test {
namespace {

using TBytes = std::vector<std::uint8_t>;

void Require(bool holds, const std::string& what) {
    if (!holds) throw std::runtime_error("hostile files: " + what);
}

// Samples no encoder can squeeze, the same on every run, none of them 0 (a black row left by
// a damaged file stands out).
std::uint8_t Noise(int x, int y, int c) {
    // Unsigned arithmetic wraps, so large products are well defined. The top byte of the last
    // product is 0 to 255; the remainder by 255 gives 0 to 254, and adding 1 gives 1 to 255.
    const std::uint32_t h = (x * 73856093u) ^ (y * 19349663u) ^ (c * 83492791u);
    return static_cast<std::uint8_t>(1 + (h * 2654435761u >> 24) % 255);
}

// The buffer from FreeImage_AcquireMemory belongs to the stream, so it is copied before the stream
// is closed. A refused save leaves the bytes empty, and the check throws only after the close, so
// the stream is not leaked.
TBytes Encoded(FIBITMAP* dib, FREE_IMAGE_FORMAT format, int flags = 0) {
    FIMEMORY* memory = FreeImage_OpenMemory();
    TBytes bytes;
    if (FreeImage_SaveToMemory(format, dib, memory, flags)) {
        BYTE* data = nullptr;
        DWORD size = 0;
        FreeImage_AcquireMemory(memory, &data, &size);
        bytes.assign(data, data + size);
    }
    FreeImage_CloseMemory(memory);
    Require(!bytes.empty(), "FreeImage cannot encode");
    return bytes;
}

TBytes NoiseFile(int width, int height, FREE_IMAGE_FORMAT format, int flags = 0) {
    const TDibPtr dib = MakeDib<std::uint8_t>(FIT_BITMAP, width, height, 3, Noise, 24);
    return Encoded(dib.get(), format, flags);
}

TBytes FirstBytes(TBytes bytes, std::size_t count) {
    bytes.resize(count);
    return bytes;
}

// Low byte first: 42 in two bytes is 2A 00. The caller must keep at + size within the array.
void PutLittle(TBytes& bytes, std::size_t at, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void PutBig(TBytes& bytes, std::size_t at, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * (size - 1 - i)));
}

std::uint32_t GetBig(const TBytes& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i) value = value << 8 | bytes.at(at + i);
    return value;
}

// ---- raster files

// Where the fields of a BMP's headers are; the pixels of FreeImage's files follow them at once.
constexpr std::size_t BmpPixelOffset = 10, BmpWidth = 18, BmpHeight = 22, BmpHeaders = 54;

TBytes BmpWithPixelsPastEnd() {
    TBytes bmp = NoiseFile(40, 120, FIF_BMP);
    PutLittle(bmp, BmpPixelOffset, static_cast<std::uint32_t>(bmp.size() + 4096), 4);
    return bmp;
}

TBytes BmpDeclaring(int width, int height) {
    // The file still holds pixels for 96 x 96 only. At 24 bits, 40000 x 40000 declares 4.8 billion
    // bytes, more than 32 bits can count.
    TBytes bmp = NoiseFile(96, 96, FIF_BMP);
    PutLittle(bmp, BmpWidth, static_cast<std::uint32_t>(width), 4);
    PutLittle(bmp, BmpHeight, static_cast<std::uint32_t>(height), 4);
    return bmp;
}

// A grey TIFF of uncompressed strips with its directory before the pixels, as other writers
// place it. FreeImage writes the directory after the pixels, where a cut takes it away and leaves
// a file no reader identifies: the fault here is strips that end past the file.
TBytes TiffWithCutStrips() {
    constexpr int width = 40, height = 120, rowsPerStrip = 10, strips = height / rowsPerStrip;
    constexpr int entries = 9;
    // 8 bytes of file header, 2 for the entry count, 12 for each entry and 4 for the next
    // directory's offset (left 0: none) put the strip offsets at 122. Twelve strips of 4 bytes
    // each then put the byte counts at 170 and the pixels at 218.
    constexpr std::size_t offsets = 8 + 2 + 12 * entries + 4, counts = offsets + 4 * strips,
                          pixels = counts + 4 * strips;
    TBytes tiff(pixels + std::size_t{width} * height);
    tiff[0] = tiff[1] = 'I';
    PutLittle(tiff, 2, 42, 2);
    PutLittle(tiff, 4, 8, 4);
    PutLittle(tiff, 8, entries, 2);
    enum : std::uint16_t { Short = 3, Long = 4 };
    // TIFF wants the tags in ascending order. The twelve strip offsets and counts do not fit an
    // entry's 4-byte value field, so those two entries hold the position of an array instead.
    const std::uint32_t directory[entries][4] = {
        {256, Short, 1, width},
        {257, Short, 1, height},
        {258, Short, 1, 8},       // bits per sample
        {259, Short, 1, 1},       // no compression
        {262, Short, 1, 1},       // 0 is black
        {273, Long, strips, offsets},
        {277, Short, 1, 1},       // samples per pixel
        {278, Short, 1, rowsPerStrip},
        {279, Long, strips, counts},
    };
    for (int i = 0; i < entries; ++i) {
        const std::size_t at = 10 + 12 * i;
        PutLittle(tiff, at, directory[i][0], 2);
        PutLittle(tiff, at + 2, directory[i][1], 2);
        PutLittle(tiff, at + 4, directory[i][2], 4);
        PutLittle(tiff, at + 8, directory[i][3], directory[i][1] == Short ? 2 : 4);
    }
    for (int s = 0; s < strips; ++s) {
        PutLittle(tiff, offsets + 4 * s, pixels + s * rowsPerStrip * width, 4);
        PutLittle(tiff, counts + 4 * s, rowsPerStrip * width, 4);
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) tiff[pixels + y * width + x] = Noise(x, y, 0);
    // The cut falls at 218 + 2400 = 2618, where strip 6 begins: strips 0 to 5 are whole, and 6 to
    // 11 lie past the end though the directory still lists them.
    return FirstBytes(tiff, pixels + std::size_t{width} * height / 2);
}

// The frame header (SOF0, baseline) carries the height, then the width.
TBytes JpegDeclaring(int width, int height) {
    TBytes jpeg = NoiseFile(128, 128, FIF_JPEG, JPEG_QUALITYGOOD | JPEG_BASELINE);
    for (std::size_t at = 2; at + 9 < jpeg.size();) {
        Require(jpeg[at] == 0xFF, "JPEG segments");
        if (jpeg[at + 1] == 0xC0) {
            // The marker (2 bytes), the segment length (2) and the sample precision (1) come
            // first, so the height is at + 5 and the width at + 7.
            PutBig(jpeg, at + 5, static_cast<std::uint32_t>(height), 2);
            PutBig(jpeg, at + 7, static_cast<std::uint32_t>(width), 2);
            return jpeg;
        }
        // A segment's length counts its own 2 bytes but not the marker's, hence the 2 added.
        at += 2 + GetBig(jpeg, at + 2, 2);
    }
    Require(false, "a baseline JPEG has a frame header");
    return jpeg;
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = crc >> 1 ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// The IHDR chunk comes first, after the 8-byte signature: length, type, width, height, ...,
// then the CRC of type and contents, which must be made again.
TBytes PngDeclaring(int width, int height) {
    TBytes png = NoiseFile(96, 96, FIF_PNG);
    // The signature (8) and the length (4) put the type at 12. The contents are 13 bytes from 16
    // on, so the CRC is at 29 and covers the 17 bytes from 12 to 28.
    constexpr std::size_t type = 12, widthAt = 16, heightAt = 20, crcAt = 29;
    PutBig(png, widthAt, static_cast<std::uint32_t>(width), 4);
    PutBig(png, heightAt, static_cast<std::uint32_t>(height), 4);
    PutBig(png, crcAt, Crc32(&png[type], crcAt - type), 4);
    return png;
}

// ---- FITS files written card by card: 8 x 6 pixels unless the axes say otherwise

std::string Card(const std::string& text) {
    // Unlike FITSCard this lays out no columns, so a test can put any bytes or a left-aligned
    // string in a card. Short text is filled with blanks, and text over 80 characters is cut.
    std::string card = text;
    card.resize(80, ' ');
    return card;
}

std::vector<std::string> ImageCards(int bitpix, const std::vector<int>& axes) {
    std::vector<std::string> cards = {FITSCard("SIMPLE", "T"),
                                      FITSCard("BITPIX", std::to_string(bitpix)),
                                      FITSCard("NAXIS", std::to_string(axes.size()))};
    for (std::size_t i = 0; i < axes.size(); ++i)
        cards.push_back(FITSCard("NAXIS" + std::to_string(i + 1), std::to_string(axes[i])));
    return cards;
}

TBytes FITSFile(const std::vector<std::string>& cards, int bitpix, const std::vector<int>& axes) {
    std::size_t samples = 1;
    for (const int n : axes) samples *= static_cast<std::size_t>(n);
    // A negative BITPIX means floating point, hence the abs. 8 x 6 samples of 16 bits are 96
    // bytes; FITSBytes pads them to a record.
    TBytes data(samples * static_cast<std::size_t>(std::abs(bitpix) / 8));
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7 % 251);
    const std::string bytes = FITSBytes(cards, data);
    return TBytes(bytes.begin(), bytes.end());
}

TBytes FITSWith(const std::vector<std::string>& extra) {
    std::vector<std::string> cards = ImageCards(16, {8, 6});
    cards.insert(cards.end(), extra.begin(), extra.end());
    return FITSFile(cards, 16, {8, 6});
}

TBytes FITSWithoutSimple() {
    std::vector<std::string> cards = ImageCards(16, {8, 6});
    cards.erase(cards.begin());
    return FITSFile(cards, 16, {8, 6});
}

// NAXIS axes, 8 x 6 and all the others 1: a plain image in any reader that follows the standard.
TBytes FITSWithAxes(int bitpix, int count) {
    // The count must be at least 2. As the further axes are 1, the data stays 48 samples for any
    // count and only the header grows: 999 axes make 1003 cards with END, or 80640 bytes when
    // padded.
    std::vector<int> axes(static_cast<std::size_t>(count), 1);
    axes[0] = 8, axes[1] = 6;
    return FITSFile(ImageCards(bitpix, axes), bitpix, axes);
}

// ---- tile-compressed FITS, written by cfitsio: a row a tile, each a few bytes of Rice code

TBytes TileCompressed() {
    TTempDir dir;
    const std::string name = dir.File("tiles.fits");
    constexpr long width = 32, height = 16;
    std::vector<std::int16_t> samples(width * height);
    // Values from 1000 to 1015: varied, but close enough together for Rice code to shorten them.
    for (long i = 0; i < width * height; ++i)
        samples[i] = static_cast<std::int16_t>(1000 + Noise(i % width, i / width, 0) % 16);
    long axes[2] = {width, height};
    int status = 0;
    fitsfile* file = nullptr;
    // The suffix asks cfitsio for Rice compression. Once status is set the later calls do nothing,
    // except that the close still releases the file, so one check at the end covers them all.
    fits_create_file(&file, (name + "[compress R]").c_str(), &status);
    fits_create_img(file, SHORT_IMG, 2, axes, &status);
    fits_write_img(file, TSHORT, 1, width * height, samples.data(), &status);
    fits_close_file(file, &status);
    Require(status == 0, "cfitsio cannot write a tile-compressed image");
    // Read after the close, which writes out what cfitsio still buffers, and before dir goes out
    // of scope and removes the folder.
    const std::string bytes = ReadAll(name);
    return TBytes(bytes.begin(), bytes.end());
}

// Where the card of the keyword starts in the compressed image's header.
std::size_t CardOf(const TBytes& fits, const std::string& keyword) {
    // The keyword is padded to 8 characters and followed by "=", so NAXIS does not match NAXIS1.
    // Headers and data fill whole records of 36 cards, so steps of 80 stay on card boundaries; the
    // first match wins.
    const std::string padded = (keyword + std::string(8, ' ')).substr(0, 8) + "=";
    for (std::size_t at = 0; at + 80 <= fits.size(); at += 80)
        if (std::equal(padded.begin(), padded.end(), fits.begin() + at)) return at;
    Require(false, "no " + keyword + " card");
    return 0;
}

TBytes WithZeroTileHeight() {
    TBytes fits = TileCompressed();
    const std::size_t at = CardOf(fits, "ZTILE2");
    const std::string card = FITSCard("ZTILE2", "0");
    std::copy(card.begin(), card.end(), fits.begin() + at);
    return fits;
}

std::size_t IntegerValue(const TBytes& fits, const std::string& keyword) {
    const std::size_t at = CardOf(fits, keyword);
    // Columns 11 to 30, where a fixed-format integer is right-aligned; stoul skips the blanks
    // before it.
    return std::stoul(std::string(fits.begin() + at + 10, fits.begin() + at + 30));
}

// Bits flipped in the compressed rows, each found by its descriptor (length, offset) in the
// table after the header of the second unit; the heap follows the table. A Rice row starts with
// its first sample and then the 4-bit code of the block: flipped to "stored raw", the decoder
// wants more bytes than the row has.
TBytes WithFlippedBits() {
    TBytes fits = TileCompressed();
    // The search starts from a card of the second header, since the first header has an END of its
    // own.
    std::size_t end = CardOf(fits, "ZIMAGE");
    while (!std::equal(fits.begin() + end, fits.begin() + end + 8, "END     ")) end += 80;
    // Data starts at the next multiple of 2880 after END: an END card at 8000 gives (2 + 1) * 2880
    // = 8640.
    const std::size_t table = (end / 2880 + 1) * 2880;
    const std::size_t heap = table + IntegerValue(fits, "NAXIS1") * IntegerValue(fits, "NAXIS2");
    for (std::size_t row = 0; row < 4; ++row) {
        const std::size_t offset = GetBig(fits, table + 8 * row + 4, 4);
        // Skips the 2 bytes of the first 16-bit sample and inverts the upper 4 bits of the next
        // byte: 0x4A would become 0xBA.
        fits.at(heap + offset + 2) ^= 0xF0;
    }
    return fits;
}

} // namespace

std::vector<THostileFile> HostileFiles() {
    // Its 14400 bytes of pixels are halved below after the 54 of headers, so the cut at 7254 falls
    // exactly between two rows.
    const TBytes bmp = NoiseFile(40, 120, FIF_BMP);
    const TBytes jpeg = NoiseFile(64, 64, FIF_JPEG, JPEG_QUALITYGOOD);
    const TBytes png = NoiseFile(48, 48, FIF_PNG);
    const std::string longText = "'a name long enough to go on in the next card&'";
    return {
        {"cut-in-half.bmp", "a BMP of 120 rows cut after 60 of them", false,
         FirstBytes(bmp, BmpHeaders + (bmp.size() - BmpHeaders) / 2)},
        {"pixels-past-end.bmp", "a BMP whose pixel data offset points past its end", false,
         BmpWithPixelsPastEnd()},
        {"cut-strips.tif", "a TIFF of uncompressed strips cut after half of them", false,
         TiffWithCutStrips()},
        {"cut.jpg", "a JPEG cut in half", false, FirstBytes(jpeg, jpeg.size() / 2)},
        {"cut.png", "a PNG cut in half", false, FirstBytes(png, png.size() / 2)},
        {"65500x65500.jpg", "a small JPEG whose frame header declares 65500 x 65500 pixels",
         false, JpegDeclaring(65500, 65500)},
        {"40000x40000.png", "a small PNG whose IHDR declares 40000 x 40000 pixels (CRC right)",
         false, PngDeclaring(40000, 40000)},
        {"40000x40000.bmp", "a small BMP whose header declares 40000 x 40000 pixels", false,
         BmpDeclaring(40000, 40000)},
        {"no-simple.fits", "a FITS header without its SIMPLE card", false, FITSWithoutSimple()},
        {"high-byte.fits", "a FITS header card holding a byte above 0x7E", false,
         FITSWith({Card("OBJECT  = 'Caf\xE9 nebula'")})},
        {"nul.fits", "a FITS header card holding a NUL byte", false,
         FITSWith({Card(std::string("COMMENT a NUL \0 in the text", 28))})},
        {"bzero-text.fits", "BZERO = 'x': a string where a number must be", false,
         FITSWith({FITSCard("BZERO", "'x'")})},
        {"bzero-nan.fits", "BZERO = NAN", false, FITSWith({FITSCard("BZERO", "NAN")})},
        {"bscale-inf.fits", "BSCALE = INF", false, FITSWith({FITSCard("BSCALE", "INF")})},
        {"unclosed-continue.fits",
         "a long string ending in '&' with no CONTINUE card after it: opens, but a save must "
         "repair or drop the card",
         true, FITSWith({Card("LONGSTRN= 'OGIP 1.0'"), Card("OBJECT  = " + longText)})},
        {"naxis-20.fits", "NAXIS = 20, every axis beyond the second 1: a 2-D image", true,
         FITSWithAxes(16, 20)},
        {"naxis-200.fits", "NAXIS = 200, every axis beyond the second 1: a 2-D image", true,
         FITSWithAxes(16, 200)},
        {"naxis-999.fits", "NAXIS = 999, the most allowed, every axis beyond the second 1", true,
         FITSWithAxes(16, 999)},
        {"naxis-1000.fits", "NAXIS = 1000, more axes than FITS allows", false,
         FITSWithAxes(16, 1000)},
        {"naxis-20-bitpix-8.fits", "NAXIS = 20 with BITPIX = 8 (a type for cfitsio to read)",
         true, FITSWithAxes(8, 20)},
        {"cube.fits", "NAXIS = 3 with NAXIS3 = 2: a cube, whose first plane opens", true,
         FITSFile(ImageCards(16, {8, 6, 2}), 16, {8, 6, 2})},
        {"ztile2-zero.fits.fz", "a tile-compressed image whose ZTILE2 is 0", false,
         WithZeroTileHeight()},
        {"bit-flipped.fits.fz", "a tile-compressed image with bits flipped in its compressed rows",
         false, WithFlippedBits()},
    };
}

std::vector<TSpecialInput> MakeSpecialInputs(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    const fs::path fifo = folder / "fifo.fits", a = folder / "loop-a.fits",
                   b = folder / "loop-b.fits", dangling = folder / "dangling.fits";
    Require(mkfifo(fifo.c_str(), 0600) == 0, "mkfifo");
    // A link's target need not exist yet, so the second call can close the loop. The targets are
    // bare names, resolved from the folder that holds the link.
    fs::create_symlink(b.filename(), a);
    fs::create_symlink(a.filename(), b);
    fs::create_symlink("missing.fits", dangling);
    return {{fifo.string(), "a FIFO with no writer: reading it waits for ever"},
            {a.string(), "a symlink to a symlink back to it"},
            {b.string(), "the other half of the symlink loop"},
            {dangling.string(), "a symlink to a file that does not exist"}};
}

} // namespace qv::test
