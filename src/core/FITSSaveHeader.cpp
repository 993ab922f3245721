#include "FITSSaveHeader.h"

#include "FITSCardRepair.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>

namespace qv {
namespace {

constexpr std::size_t ValueEnd = 30; // fixed-format values end in column 30

bool IsKeyword(const std::string& card, const std::string& keyword) {
    std::string padded = keyword;
    padded.resize(8, ' ');
    return card.size() >= 8 && card.compare(0, 8, padded) == 0;
}

bool IsEnd(const std::string& card) {
    return IsKeyword(card, "END");
}

// Where a card that is missing goes: after the card of "after", else before END.
std::size_t PlaceAfter(const TFITSHeader& header, const std::string& after) {
    for (std::size_t i = header.size(); i-- > 0;)
        if (IsKeyword(header[i], after)) return i + 1;
    const auto end = std::find_if(header.begin(), header.end(), IsEnd);
    return static_cast<std::size_t>(end - header.begin());
}

struct TMandatory {
    std::string Keyword;
    std::int64_t Value; // SIMPLE's is T
    std::string Card() const {
        return Keyword == "SIMPLE" ? LogicalCard(Keyword, true) : IntegerCard(Keyword, Value);
    }
};

// Takes every card of the keyword out of "cards": the first one comes back when it holds the
// value in the fixed format the standard asks of mandatory cards, its comment kept; otherwise it
// is rewritten, or made when there is none. Later ones were the header's fault: a note replaces
// each.
std::string TakeMandatory(TFITSHeader& cards, const TMandatory& mandatory) {
    std::optional<std::string> first;
    for (auto it = cards.begin(); it != cards.end();) {
        if (!IsKeyword(*it, mandatory.Keyword)) {
            ++it;
        } else if (first) {
            *it = FITSNoteCard(*it, "dropped: the keyword came twice");
            ++it;
        } else {
            first = *it;
            it = cards.erase(it);
        }
    }
    const std::string made = mandatory.Card();
    if (!first || first->compare(0, ValueEnd, made, 0, ValueEnd) == 0) return first.value_or(made);
    if (mandatory.Keyword == "SIMPLE") return made;
    TFITSHeader one{*first};
    SetIntKeyword(one, mandatory.Keyword, mandatory.Value);
    return one.front();
}

// NAXIS3, NAXIS4 ... up to NAXIS999.
bool IsFurtherAxis(const std::string& card) {
    const std::string keyword = card.substr(0, std::min(card.find(' '), std::size_t{8}));
    return keyword.size() > 5 && keyword.compare(0, 5, "NAXIS") == 0 &&
           keyword.find_first_not_of("0123456789", 5) == std::string::npos && keyword != "NAXIS1" &&
           keyword != "NAXIS2";
}

// SIMPLE, BITPIX, NAXIS, NAXIS1 and NAXIS2 first, in that order, once each; axes beyond the
// second describe data this file does not have.
TFITSHeader MandatoryFirst(TFITSHeader cards, const IFITSRowSource& source) {
    const TMandatory mandatory[] = {{"SIMPLE", 1},
                                    {"BITPIX", source.BitPix()},
                                    {"NAXIS", 2},
                                    {"NAXIS1", source.Width()},
                                    {"NAXIS2", source.Height()}};
    TFITSHeader fitted;
    for (const TMandatory& m : mandatory)
        fitted.push_back(TakeMandatory(cards, m));
    std::erase_if(cards, IsFurtherAxis);
    fitted.insert(fitted.end(), cards.begin(), cards.end());
    return fitted;
}

// Cards that were true of the file read and are not of the one written: checksums of other bytes,
// and BLANK, which only integer samples have. A note replaces each.
void DropStale(TFITSHeader& cards, const IFITSRowSource& source) {
    for (std::string& card : cards) {
        if (IsKeyword(card, "CHECKSUM") || IsKeyword(card, "DATASUM"))
            card = FITSNoteCard(card, "dropped: it was the sum of the file read");
        else if (IsKeyword(card, "BLANK") && source.BitPix() < 0)
            card = FITSNoteCard(card, "dropped: float samples have no BLANK");
    }
}

// Replaces every BZERO and BSCALE card by one of each, where the first of them stood.
void PutScaling(TFITSHeader& header, double bzero) {
    std::size_t at = header.size();
    for (std::size_t i = 0; i < header.size();) {
        if (IsKeyword(header[i], "BZERO") || IsKeyword(header[i], "BSCALE")) {
            at = std::min(at, i);
            header.erase(header.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    if (at == header.size()) at = PlaceAfter(header, "NAXIS2");
    header.insert(header.begin() + static_cast<std::ptrdiff_t>(at),
                  {RealCard("BZERO", bzero), RealCard("BSCALE", 1)});
}

bool IsPlain(const TFITSLayout& layout) {
    if (layout.BScale != 1) return false;
    // Words: any integral BZERO wraps every word back to the raw sample it came from.
    return layout.BitPix == 16 ? layout.BZero == std::trunc(layout.BZero) : layout.BZero == 0;
}

// The file's value of a word differs from the word by a whole number of 65536s, exactly.
bool WordHeldExactly(const TFITSLayout& layout, std::uint16_t word) {
    const auto raw = static_cast<std::int16_t>(WordToFile(layout, word));
    const long double difference = layout.BZero + layout.BScale * raw - word;
    return std::fmod(difference, 65536.0L) == 0;
}

// The file's value of a float is the float itself, before any rounding to single precision.
bool FloatHeldExactly(const TFITSLayout& layout, float value) {
    const float raw = FloatToFile(layout, value);
    if (std::isnan(value)) return std::isnan(raw);
    return layout.BZero + layout.BScale * static_cast<long double>(raw) == value &&
           std::bit_cast<std::uint32_t>(FloatFromFile(layout, raw)) ==
               std::bit_cast<std::uint32_t>(value);
}

bool HoldsEverySample(const TFITSLayout& layout, const IFITSRowSource& source) {
    if (IsPlain(layout)) return true;
    for (int y = 0; y < source.Height(); ++y) {
        const void* row = source.Row(y);
        for (int x = 0; x < source.Width(); ++x) {
            if (layout.BitPix == 16) {
                std::uint16_t word;
                std::memcpy(&word, static_cast<const std::uint8_t*>(row) + 2 * x, 2);
                if (!WordHeldExactly(layout, word)) return false;
            } else {
                float value;
                std::memcpy(&value, static_cast<const std::uint8_t*>(row) + 4 * x, 4);
                if (!FloatHeldExactly(layout, value)) return false;
            }
        }
    }
    return true;
}

} // namespace

TFITSHeader FitFITSHeader(const TFITSHeader& header, const IFITSRowSource& source) {
    TSilentSink quiet;
    const int givenBitPix = GetIntKeyword(quiet, header, "BITPIX");
    TFITSCardRepair repair = RepairFITSCards(header);
    DropStale(repair.Cards, source);
    TFITSHeader fitted = MandatoryFirst(std::move(repair.Cards), source);
    fitted.push_back(KeywordCard("END"));
    const TFITSLayout layout = GetFITSLayout(quiet, fitted);
    if (repair.ScalingDropped || givenBitPix != source.BitPix() ||
        !HoldsEverySample(layout, source))
        PutScaling(fitted, source.BitPix() == 16 ? 32768 : 0);
    return fitted;
}

} // namespace qv
