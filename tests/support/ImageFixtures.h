#pragma once
// Image files made in code for the document's tests: FreeImage bitmaps of any type, FITS files
// written card by card, EXIF blocks added with Exiv2.
#include <FreeImage.h>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv::test {

struct TDibDeleter {
    void operator()(FIBITMAP* dib) const { FreeImage_Unload(dib); }
};
using TDibPtr = std::unique_ptr<FIBITMAP, TDibDeleter>;

// A typed bitmap whose sample (x, y, channel), y counted from the top, is value(x, y, channel).
template <class T, class Value>
TDibPtr MakeDib(FREE_IMAGE_TYPE type, int width, int height, int channels, Value value,
                int bpp = 8) {
    TDibPtr dib(FreeImage_AllocateT(type, width, height, bpp));
    for (int y = 0; dib && y < height; ++y) {
        T* row = reinterpret_cast<T*>(FreeImage_GetScanLine(dib.get(), height - 1 - y));
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                row[x * channels + c] = static_cast<T>(value(x, y, c));
    }
    return dib;
}

// Saves with FreeImage; false when FreeImage refuses.
bool SaveDib(FIBITMAP* dib, FREE_IMAGE_FORMAT format, const std::string& name, int flags = 0);

// A FITS card "KEYWORD = value" with the value ending in column 30.
std::string FITSCard(const std::string& keyword, const std::string& value);
// The cards (END added), padded to a record, then the raw big-endian samples, padded.
std::string FITSBytes(const std::vector<std::string>& cards, const std::vector<std::uint8_t>& data);
// Writes the cards (END added), padded to a record, then the raw big-endian samples, padded.
void WriteFITSFile(const std::string& name, const std::vector<std::string>& cards,
                   const std::vector<std::uint8_t>& data);
// BITPIX 16 data of the given signed raw samples, big-endian.
std::vector<std::uint8_t> BigEndian16(const std::vector<std::int16_t>& samples);

// Adds an EXIF block to a file: camera make and model, and the picture size given.
void AddExif(const std::string& name, long width, long height);
// One EXIF tag of a file as text; empty when absent.
std::string ReadExifTag(const std::string& name, const std::string& key);

} // namespace qv::test
