#include "FITSSaveHeader.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace qv {
namespace {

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

// Leaves one card of the keyword, holding the value: the first one rewritten, later ones gone,
// or a new one after the card of "after".
void PutInteger(TFITSHeader& header, const std::string& keyword, std::int64_t value,
                const std::string& after) {
    const auto first = std::find_if(header.begin(), header.end(),
                                    [&](const std::string& c) { return IsKeyword(c, keyword); });
    if (first == header.end()) {
        header.insert(header.begin() + PlaceAfter(header, after), IntegerCard(keyword, value));
        return;
    }
    header.erase(std::remove_if(first + 1, header.end(),
                                [&](const std::string& c) { return IsKeyword(c, keyword); }),
                 header.end());
    TSilentSink quiet;
    if (GetIntKeyword(quiet, header, keyword) != value) SetIntKeyword(header, keyword, value);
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
    TFITSHeader fitted = header;
    if (std::none_of(fitted.begin(), fitted.end(), IsEnd)) fitted.push_back(KeywordCard("END"));
    PutInteger(fitted, "BITPIX", source.BitPix(), "SIMPLE");
    PutInteger(fitted, "NAXIS", 2, "BITPIX");
    PutInteger(fitted, "NAXIS1", source.Width(), "NAXIS");
    PutInteger(fitted, "NAXIS2", source.Height(), "NAXIS1");
    const TFITSLayout layout = GetFITSLayout(quiet, fitted);
    if (givenBitPix != source.BitPix() || !HoldsEverySample(layout, source))
        PutScaling(fitted, source.BitPix() == 16 ? 32768 : 0);
    return fitted;
}

} // namespace qv
