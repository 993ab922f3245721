#pragma once
// The IPTC fields the program reads and edits, by the tag names its views use, and where Exiv2
// keeps each of them.
#include <array>
#include <string_view>

namespace qv {

struct TIptcField {
    std::string_view Tag; // the view's name for it
    std::string_view Key; // Exiv2's key
};

inline constexpr std::array<TIptcField, 19> IptcFields{{
    {"Copyright", "Iptc.Application2.Copyright"},
    {"ImageCaption", "Iptc.Application2.Caption"},
    {"ImageCaptionWriter", "Iptc.Application2.Writer"},
    {"ImageHeadline", "Iptc.Application2.Headline"},
    {"SpecialInstru", "Iptc.Application2.SpecialInstructions"},
    {"Keywords", "Iptc.Application2.Keywords"},
    {"Category", "Iptc.Application2.Category"},
    {"SuppCategory", "Iptc.Application2.SuppCategory"},
    {"Urgency", "Iptc.Application2.Urgency"},
    {"Byline", "Iptc.Application2.Byline"},
    {"BylineTitle", "Iptc.Application2.BylineTitle"},
    {"ImageCredit", "Iptc.Application2.Credit"},
    {"Source", "Iptc.Application2.Source"},
    {"ObjectName", "Iptc.Application2.ObjectName"},
    {"DateCreated", "Iptc.Application2.DateCreated"},
    {"City", "Iptc.Application2.City"},
    {"State", "Iptc.Application2.ProvinceState"},
    {"LocationName", "Iptc.Application2.CountryName"},
    {"TransmissionRef", "Iptc.Application2.TransmissionReference"},
}};

// Exiv2's key of a tag name; empty when the name is not one of the fields.
constexpr std::string_view IptcKeyOf(std::string_view tag) {
    for (const TIptcField& field : IptcFields)
        if (field.Tag == tag) return field.Key;
    return {};
}

} // namespace qv
