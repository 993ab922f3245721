// TimgData: writing metadata into JPEG files. Exiv2 rewrites a copy of the file held in memory;
// the bytes it gives back go to the disk through TSafeFile, so a failed write leaves the old file
// whole.
#include "ImgData.h"

#include "ImgDataState.h"
#include "IptcFields.h"
#include "MetadataText.h"
#include "SafeFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>

namespace qv {
namespace {

using TEdit = std::function<void(Exiv2::Image&)>;

// Runs edit on the metadata of a JPEG held in memory and gives back the file's new bytes. Exiv2
// leaves the picture's own segments as they were.
bool RewriteInMemory(std::vector<std::uint8_t>& jpeg, const TEdit& edit) {
    auto image =
        Exiv2::ImageFactory::open(jpeg.data(), static_cast<long>(jpeg.size()));
    image->readMetadata();
    edit(*image);
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    if (io.open() != 0) return false;
    Exiv2::IoCloser closer(io);
    std::vector<std::uint8_t> written(static_cast<std::size_t>(io.size()));
    if (io.read(written.data(), static_cast<long>(written.size())) !=
        static_cast<long>(written.size()))
        return false;
    jpeg.swap(written);
    return true;
}

bool ReadWholeFile(const std::string& name, std::vector<std::uint8_t>& bytes, std::string& reason) {
    std::FILE* file = std::fopen(name.c_str(), "rb");
    bool read = file != nullptr;
    std::uint8_t block[65536];
    while (read) {
        const std::size_t count = std::fread(block, 1, sizeof block, file);
        bytes.insert(bytes.end(), block, block + count);
        if (count < sizeof block) {
            read = !std::ferror(file);
            break;
        }
    }
    if (!read) reason = name + " cannot be read: " + std::strerror(errno) + ".";
    if (file) std::fclose(file);
    return read;
}

// Reads the JPEG file, has edit change its metadata in memory and replaces the file with the
// result; keepDate puts the old modification time back (a time that cannot be set is let be).
bool RewriteJpegFile(const std::string& name, bool keepDate, const TEdit& edit,
                     std::string& reason) {
    std::error_code error;
    const auto time = std::filesystem::last_write_time(name, error);
    const bool restoreTime = keepDate && !error;
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(name, bytes, reason)) return false;
    if (Exiv2::ImageFactory::getType(bytes.data(), static_cast<long>(bytes.size())) !=
        Exiv2::ImageType::jpeg) {
        reason = name + " is not a JPEG file.";
        return false;
    }
    try {
        if (!RewriteInMemory(bytes, edit)) {
            reason = name + " cannot be written.";
            return false;
        }
    } catch (const std::exception& e) {
        reason = name + " cannot be written: " + e.what() + ".";
        return false;
    }
    TSafeFile file(name);
    if (!file.Open() || !file.Write(bytes.data(), bytes.size()) || !file.Commit()) {
        reason = file.FailureText();
        return false;
    }
    if (restoreTime) std::filesystem::last_write_time(name, time, error);
    return true;
}

// Replaces every value of a field. A repeatable field takes one value per non-empty line, any
// other the whole text; an empty text leaves the field out.
void SetField(Exiv2::IptcData& iptc, std::string_view key, const std::string& text) {
    const Exiv2::IptcKey iptcKey{std::string(key)};
    for (auto it = iptc.begin(); it != iptc.end();)
        it = it->key() == key ? iptc.erase(it) : it + 1;
    std::vector<std::string> values;
    if (Exiv2::IptcDataSets::dataSetRepeatable(iptcKey.tag(), iptcKey.record())) {
        for (std::string& line : TextLines(text))
            if (!line.empty()) values.push_back(std::move(line));
    } else if (!text.empty()) {
        values.push_back(text);
    }
    // Text goes in as its bytes; a date as the eight digits YYYYMMDD it is stored as.
    for (const std::string& v : values) {
        Exiv2::StringValue value(v);
        iptc.add(iptcKey, &value);
    }
}

} // namespace

bool TimgData::WriteExif(std::vector<std::uint8_t>& jpeg, long width, long height) const {
    long statedWidth = 0, statedHeight = 0;
    const bool sameSize = !ExifImageSize(statedWidth, statedHeight) ||
                          (statedWidth == width && statedHeight == height);
    try {
        if (sameSize)
            return RewriteInMemory(jpeg,
                                   [&](Exiv2::Image& image) { image.setExifData(FState->Exif); });
        Exiv2::ExifData exif = FState->Exif;
        exif["Exif.Photo.PixelXDimension"] = static_cast<std::uint32_t>(width);
        exif["Exif.Photo.PixelYDimension"] = static_cast<std::uint32_t>(height);
        // The image width and length only where the block has them.
        if (exif.findKey(Exiv2::ExifKey("Exif.Image.ImageWidth")) != exif.end())
            exif["Exif.Image.ImageWidth"] = static_cast<std::uint32_t>(width);
        if (exif.findKey(Exiv2::ExifKey("Exif.Image.ImageLength")) != exif.end())
            exif["Exif.Image.ImageLength"] = static_cast<std::uint32_t>(height);
        return RewriteInMemory(jpeg, [&](Exiv2::Image& image) { image.setExifData(exif); });
    } catch (const std::exception&) {
        return false;
    }
}

bool TimgData::UpdateComment(const std::string& name, const std::string& comment, bool keepDate,
                             std::string& reason) {
    const bool written = RewriteJpegFile(
        name, keepDate, [&](Exiv2::Image& image) { image.setComment(comment); }, reason);
    if (written) FState->Comment = comment;
    return written;
}

bool TimgData::UpdateIptc(const std::string& name, const TIptcValues& values, bool keepDate,
                          std::string& reason) {
    // A file without a record starts from an empty one.
    Exiv2::IptcData iptc = FState->Iptc;
    bool ascii = true;
    for (const auto& [tag, text] : values) {
        const std::string_view key = IptcKeyOf(tag);
        if (key.empty()) {
            reason = "Unknown IPTC field: " + tag + ".";
            return false;
        }
        SetField(iptc, key, text);
        ascii = ascii && IsAscii(text);
    }
    // Readers take IPTC text as Latin-1 unless the record declares UTF-8.
    if (!ascii) iptc["Iptc.Envelope.CharacterSet"] = "\x1b%G";
    const bool written = RewriteJpegFile(
        name, keepDate, [&](Exiv2::Image& image) { image.setIptcData(iptc); }, reason);
    if (written) FState->Iptc = iptc;
    return written;
}

} // namespace qv
