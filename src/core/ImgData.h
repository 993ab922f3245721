#pragma once
// Metadata holder of an image opened from a JPEG file: its EXIF block (and later its IPTC block
// and comment), read and written through Exiv2.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

    // Writes the EXIF block into the bytes of a JPEG file, in memory (the caller writes the file
    // and sees every write). When the block states a size other than width x height, the written
    // copy states width x height instead; the held block is unchanged. False leaves jpeg as it was.
    bool WriteExif(std::vector<std::uint8_t>& jpeg, long width, long height) const;

private:
    struct TState;
    std::unique_ptr<TState> FState;
};

} // namespace qv
