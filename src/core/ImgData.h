#pragma once
// Metadata holder of an image opened from a JPEG file: its EXIF block, its IPTC record and its
// comment, read and written through Exiv2. Texts are UTF-8 (a block in another encoding is read as
// Latin-1).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv {

// One row of the EXIF view: the tag's description and its value as text.
struct TExifEntry {
    std::string Description;
    std::string Data;
};

enum class TExifPass { Standard, MakerSpecific };

// The IPTC fields by tag name, with their new texts.
using TIptcValues = std::vector<std::pair<std::string, std::string>>;

class TimgData {
public:
    TimgData();
    ~TimgData();
    TimgData(const TimgData&) = delete;
    TimgData& operator=(const TimgData&) = delete;

    // Reads the metadata of a file; false (and empty) when the file has no EXIF block Exiv2 can
    // read. The IPTC record and the comment are read as well.
    bool ReadFile(const std::string& name);
    void Clear();
    bool HasExif() const;
    bool HasIptc() const;
    bool HasComment() const;

    // The EXIF tags of one pass, in the block's order.
    std::vector<TExifEntry> ExifTags(TExifPass pass) const;
    std::string Comment() const;
    // The text of an IPTC field by its tag name (IptcFields.h): the values of a repeated field one
    // a line; empty when absent or when the tag name is unknown.
    std::string Iptc(std::string_view tag) const;

    // The picture size the EXIF block states (PixelXDimension/PixelYDimension, else
    // ImageWidth/ImageLength); false when it states none.
    bool ExifImageSize(long& width, long& height) const;

    // Writes the EXIF block into the bytes of a JPEG file, in memory (the caller writes the file
    // and sees every write). When the block states a size other than width x height, the written
    // copy states width x height instead; the held block is unchanged. False leaves jpeg as it was.
    bool WriteExif(std::vector<std::uint8_t>& jpeg, long width, long height) const;

    // Write the JPEG file name again with a new comment, or with the IPTC record changed in the
    // fields given (a file without one gets a new record; an empty text removes the field). The
    // picture data stays byte for byte; the file is replaced only when the new one is complete,
    // and keepDate puts its modification time back. On success the holder has the new metadata;
    // on failure it and the file stay as they were, and reason says why.
    bool UpdateComment(const std::string& name, const std::string& comment, bool keepDate,
                       std::string& reason);
    bool UpdateIptc(const std::string& name, const TIptcValues& values, bool keepDate,
                    std::string& reason);

private:
    struct TState; // ImgDataState.h
    std::unique_ptr<TState> FState;
};

} // namespace qv
