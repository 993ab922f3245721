#pragma once
// Metadata holder of an image opened from a JPEG file: its EXIF block (and later its IPTC block
// and comment), read and written through Exiv2.
#include <memory>
#include <string>

namespace qv {

class TimgData {
public:
    TimgData();
    ~TimgData();
    TimgData(const TimgData&) = delete;
    TimgData& operator=(const TimgData&) = delete;

    // Reads the metadata of a file; false (and empty) when the file has none Exiv2 can read.
    bool ReadFile(const std::string& name);
    void Clear();
    bool HasExif() const;

    // The picture size the EXIF block states (PixelXDimension/PixelYDimension, else
    // ImageWidth/ImageLength); false when it states none.
    bool ExifImageSize(long& width, long& height) const;

    // Writes the EXIF block into an existing JPEG file. When the block states a size other than
    // width x height, the written copy states width x height instead; the held block is unchanged.
    bool WriteExif(const std::string& name, long width, long height) const;

private:
    struct TState;
    std::unique_ptr<TState> FState;
};

} // namespace qv
