#pragma once
// What TimgData holds, shared by its reading and writing halves.
#include "ImgData.h"

#include <exiv2/exiv2.hpp>

namespace qv {

struct TimgData::TState {
    Exiv2::ExifData Exif;
    Exiv2::IptcData Iptc;
    std::string Comment; // the segment's bytes as the file has them
};

} // namespace qv
