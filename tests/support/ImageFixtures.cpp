/*
 * Makes the image files that tests read, and reads EXIF tags back from them. A FITS file is built
 * as one string: fixed-width cards, END, blanks up to a full record, then the data with zeros up
 * to the next. The same string serves tests that want bytes and, through WriteFITSFile, those that
 * want a file.
 */
#include "ImageFixtures.h"

#include "TempDir.h"

#include <exiv2/exiv2.hpp>

namespace qv::test {

bool SaveDib(FIBITMAP* dib, FREE_IMAGE_FORMAT format, const std::string& name, int flags) {
    return dib && FreeImage_Save(format, dib, name.c_str(), flags);
}

// Columns 1 to 8 hold the keyword, 9 and 10 the "= ". A value of up to 20 characters stays clear
// of them; "16" lands in columns 29 and 30.
std::string FITSCard(const std::string& keyword, const std::string& value) {
    std::string card(80, ' ');
    card.replace(0, keyword.size(), keyword);
    card.replace(8, 2, "= ");
    card.replace(30 - value.size(), value.size(), value);
    return card;
}

static void PadTo(std::string& bytes, char fill) {
    // The outer remainder keeps a full record from gaining another: 96 bytes get 2784 more, 2880
    // get none.
    bytes.append((2880 - bytes.size() % 2880) % 2880, fill);
}

std::string FITSBytes(const std::vector<std::string>& cards, const std::vector<std::uint8_t>& data) {
    std::string bytes;
    for (const std::string& card : cards)
        bytes += card;
    bytes += "END" + std::string(77, ' ');
    PadTo(bytes, ' ');
    const std::size_t dataStart = bytes.size();
    bytes.append(data.begin(), data.end());
    if (bytes.size() > dataStart) PadTo(bytes, '\0');
    return bytes;
}

void WriteFITSFile(const std::string& name, const std::vector<std::string>& cards,
                   const std::vector<std::uint8_t>& data) {
    WriteAll(name, FITSBytes(cards, data));
}

std::vector<std::uint8_t> BigEndian16(const std::vector<std::int16_t>& samples) {
    std::vector<std::uint8_t> bytes;
    for (const std::int16_t s : samples) {
        // -2 becomes 0xFFFE and is stored as FF FE.
        const auto u = static_cast<std::uint16_t>(s);
        bytes.push_back(static_cast<std::uint8_t>(u >> 8));
        bytes.push_back(static_cast<std::uint8_t>(u));
    }
    return bytes;
}

void AddExif(const std::string& name, long width, long height) {
    auto image = Exiv2::ImageFactory::open(name);
    // Read first so that other kinds of metadata, such as XMP, are kept on writing; the EXIF block
    // is replaced whole.
    image->readMetadata();
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = "Tallowmere Optics";
    exif["Exif.Image.Model"] = "TestCam 1";
    exif["Exif.Image.ImageWidth"] = static_cast<std::uint32_t>(width);
    exif["Exif.Image.ImageLength"] = static_cast<std::uint32_t>(height);
    exif["Exif.Photo.PixelXDimension"] = static_cast<std::uint32_t>(width);
    exif["Exif.Photo.PixelYDimension"] = static_cast<std::uint32_t>(height);
    image->setExifData(exif);
    image->writeMetadata();
}

std::string ReadExifTag(const std::string& name, const std::string& key) {
    auto image = Exiv2::ImageFactory::open(name);
    image->readMetadata();
    const Exiv2::ExifData& exif = image->exifData();
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    return it == exif.end() ? std::string() : it->toString();
}

} // namespace qv::test
