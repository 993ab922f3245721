#include "ImgData.h"

#include "ImgDataState.h"
#include "IptcFields.h"
#include "MetadataText.h"

namespace qv {

TimgData::TimgData() : FState(std::make_unique<TState>()) {}
TimgData::~TimgData() = default;

bool TimgData::ReadFile(const std::string& name) {
    Clear();
    try {
        auto image = Exiv2::ImageFactory::open(name);
        image->readMetadata();
        FState->Exif = image->exifData();
        FState->Iptc = image->iptcData();
        FState->Comment = image->comment();
    } catch (const std::exception&) {
        Clear();
    }
    return HasExif();
}

void TimgData::Clear() {
    FState->Exif.clear();
    FState->Iptc.clear();
    FState->Comment.clear();
}

bool TimgData::HasExif() const {
    return !FState->Exif.empty();
}

bool TimgData::HasIptc() const {
    return !FState->Iptc.empty();
}

bool TimgData::HasComment() const {
    return !FState->Comment.empty();
}

// A tag's caption: its label, else (tags Exiv2 has no words for) its name.
static std::string Description(const Exiv2::Exifdatum& datum) {
    std::string label = datum.tagLabel();
    return label.empty() ? datum.tagName() : label;
}

// The value as Exiv2 interprets it ("1/60 s"), else as its plain numbers.
static std::string DataText(const Exiv2::Exifdatum& datum, const Exiv2::ExifData& exif) {
    try {
        return TextAsUtf8(datum.print(&exif));
    } catch (const std::exception&) {
        return TextAsUtf8(datum.toString());
    }
}

std::vector<TExifEntry> TimgData::ExifTags(TExifPass pass) const {
    const bool maker = pass == TExifPass::MakerSpecific;
    std::vector<TExifEntry> entries;
    for (const Exiv2::Exifdatum& datum : FState->Exif)
        if (Exiv2::ExifTags::isMakerGroup(datum.groupName()) == maker)
            entries.push_back({Description(datum), DataText(datum, FState->Exif)});
    return entries;
}

std::string TimgData::Comment() const {
    return TextAsUtf8(FState->Comment);
}

// The stored bytes of a value: a date as its eight digits YYYYMMDD, text as it is.
static std::string StoredText(const Exiv2::Value& value) {
    std::string bytes(static_cast<std::size_t>(value.size()), '\0');
    value.copy(reinterpret_cast<Exiv2::byte*>(bytes.data()), Exiv2::bigEndian);
    return bytes;
}

std::string TimgData::Iptc(std::string_view tag) const {
    const std::string_view key = IptcKeyOf(tag);
    if (key.empty()) return {};
    std::string text;
    for (const Exiv2::Iptcdatum& datum : FState->Iptc) {
        if (datum.key() != key) continue;
        if (!text.empty()) text += '\n';
        text += TextAsUtf8(StoredText(datum.value()));
    }
    return text;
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

} // namespace qv
