#pragma once
// JPEG files with metadata, made in the tests: a small picture saved by FreeImage, then EXIF (with
// a maker note), IPTC fields and a comment put in with Exiv2; and what Exiv2 reads back.
#include <FreeImage.h>
#include <exiv2/exiv2.hpp>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace qv::test {

// A 24 x 16 colour JPEG whose pixels depend on x and y.
inline void MakeJpeg(const std::string& name) {
    FIBITMAP* dib = FreeImage_Allocate(24, 16, 24);
    ASSERT_NE(dib, nullptr);
    for (int y = 0; y < 16; ++y) {
        BYTE* row = FreeImage_GetScanLine(dib, y);
        for (int x = 0; x < 24; ++x) {
            row[3 * x] = static_cast<BYTE>(10 * x);
            row[3 * x + 1] = static_cast<BYTE>(15 * y);
            row[3 * x + 2] = static_cast<BYTE>(5 * (x + y));
        }
    }
    ASSERT_TRUE(FreeImage_Save(FIF_JPEG, dib, name.c_str(), JPEG_QUALITYGOOD));
    FreeImage_Unload(dib);
}

// EXIF of a Canon camera (so that Exiv2 writes a maker note with the owner's name), an exposure
// time whose text Exiv2 interprets, and the picture's size.
inline void PutExif(const std::string& name) {
    auto image = Exiv2::ImageFactory::open(name);
    image->readMetadata();
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = "Canon";
    exif["Exif.Image.Model"] = "Canon EOS Test";
    exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 60);
    exif["Exif.Photo.PixelXDimension"] = static_cast<std::uint32_t>(24);
    exif["Exif.Photo.PixelYDimension"] = static_cast<std::uint32_t>(16);
    exif["Exif.Canon.OwnerName"] = "Vera Rubin";
    image->setExifData(exif);
    image->writeMetadata();
}

// IPTC fields as a camera or an archive writes them: two keywords, a date, a caption of two lines.
inline void PutIptc(const std::string& name) {
    auto image = Exiv2::ImageFactory::open(name);
    image->readMetadata();
    Exiv2::IptcData iptc;
    iptc["Iptc.Application2.Caption"] = "Andromeda galaxy\nfrom the roof";
    for (const char* keyword : {"M31", "Galaxy"}) {
        Exiv2::StringValue value(keyword);
        iptc.add(Exiv2::IptcKey("Iptc.Application2.Keywords"), &value);
    }
    Exiv2::DateValue date;
    Exiv2::DateValue::Date d;
    d.year = 2003, d.month = 4, d.day = 15;
    date.setDate(d);
    iptc.add(Exiv2::IptcKey("Iptc.Application2.DateCreated"), &date);
    iptc["Iptc.Application2.City"] = "Tucson";
    image->setIptcData(iptc);
    image->writeMetadata();
}

inline void PutComment(const std::string& name, const std::string& comment) {
    auto image = Exiv2::ImageFactory::open(name);
    image->readMetadata();
    image->setComment(comment);
    image->writeMetadata();
}

// What Exiv2 finds in the file.
struct TReadBack {
    Exiv2::ExifData Exif;
    Exiv2::IptcData Iptc;
    std::string Comment;

    explicit TReadBack(const std::string& name) {
        auto image = Exiv2::ImageFactory::open(name);
        image->readMetadata();
        Exif = image->exifData();
        Iptc = image->iptcData();
        Comment = image->comment();
    }
    // Every value of an IPTC key, as text.
    std::vector<std::string> Values(const std::string& key) const {
        std::vector<std::string> values;
        for (const auto& datum : Iptc)
            if (datum.key() == key) values.push_back(datum.toString());
        return values;
    }
    std::string ExifText(const std::string& key) const {
        const auto it = Exif.findKey(Exiv2::ExifKey(key));
        return it == Exif.end() ? std::string() : it->toString();
    }
};

// The picture's coded data: everything from the first start-of-scan marker to the end.
inline std::string ScanData(const std::string& bytes) {
    const std::size_t sos = bytes.find("\xFF\xDA");
    return sos == std::string::npos ? std::string() : bytes.substr(sos);
}

} // namespace qv::test
