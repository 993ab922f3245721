#include "ImgData.h"

#include <exiv2/exiv2.hpp>

namespace qv {

struct TimgData::TState {
    Exiv2::ExifData Exif;
};

TimgData::TimgData() : FState(std::make_unique<TState>()) {}
TimgData::~TimgData() = default;

bool TimgData::ReadFile(const std::string& name) {
    Clear();
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(name);
        image->readMetadata();
        FState->Exif = image->exifData();
    } catch (const std::exception&) {
        Clear();
    }
    return HasExif();
}

void TimgData::Clear() {
    FState->Exif.clear();
}

bool TimgData::HasExif() const {
    return !FState->Exif.empty();
}

// The value of a tag as a whole number, when the block has it.
static bool FindLong(const Exiv2::ExifData& exif, const char* key, long& value) {
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    if (it == exif.end() || it->count() == 0) return false;
    value = it->toLong();
    return true;
}

bool TimgData::ExifImageSize(long& width, long& height) const {
    const Exiv2::ExifData& exif = FState->Exif;
    if (FindLong(exif, "Exif.Photo.PixelXDimension", width) &&
        FindLong(exif, "Exif.Photo.PixelYDimension", height))
        return true;
    return FindLong(exif, "Exif.Image.ImageWidth", width) &&
           FindLong(exif, "Exif.Image.ImageLength", height);
}

// The block with its stated picture size replaced: the pixel dimensions always, the image width and
// length only where the block has them.
static Exiv2::ExifData Resized(const Exiv2::ExifData& source, long width, long height) {
    Exiv2::ExifData exif = source;
    exif["Exif.Photo.PixelXDimension"] = static_cast<std::uint32_t>(width);
    exif["Exif.Photo.PixelYDimension"] = static_cast<std::uint32_t>(height);
    if (exif.findKey(Exiv2::ExifKey("Exif.Image.ImageWidth")) != exif.end())
        exif["Exif.Image.ImageWidth"] = static_cast<std::uint32_t>(width);
    if (exif.findKey(Exiv2::ExifKey("Exif.Image.ImageLength")) != exif.end())
        exif["Exif.Image.ImageLength"] = static_cast<std::uint32_t>(height);
    return exif;
}

bool TimgData::WriteExif(std::vector<std::uint8_t>& jpeg, long width, long height) const {
    long statedWidth = 0, statedHeight = 0;
    const bool sameSize = !ExifImageSize(statedWidth, statedHeight) ||
                          (statedWidth == width && statedHeight == height);
    try {
        Exiv2::Image::AutoPtr image =
            Exiv2::ImageFactory::open(jpeg.data(), static_cast<long>(jpeg.size()));
        image->readMetadata();
        image->setExifData(sameSize ? FState->Exif : Resized(FState->Exif, width, height));
        image->writeMetadata();
        Exiv2::BasicIo& io = image->io();
        if (io.open() != 0) return false;
        Exiv2::IoCloser closer(io);
        std::vector<std::uint8_t> written(static_cast<std::size_t>(io.size()));
        if (io.read(written.data(), static_cast<long>(written.size())) !=
            static_cast<long>(written.size()))
            return false;
        jpeg.swap(written);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

} // namespace qv
