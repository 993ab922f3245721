// The header routines on any bytes: cards read from a file of them, keyword lookups on what was
// read, and the card builders fed with keywords and values taken from the bytes, whose cards must
// read back as what was put in.
#include "MemoryFile.h"
#include "Require.h"
#include "core/FITS.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <fuzzer/FuzzedDataProvider.h>
#include <limits>

using qv::fuzz::Require;

namespace {

bool IsEnd(const std::string& card) {
    const std::string keyword = card.substr(0, 8);
    const std::size_t first = keyword.find_first_not_of(' ');
    return first != std::string::npos &&
           keyword.substr(first, keyword.find_last_not_of(' ') - first + 1) == "END";
}

void CheckRead(const qv::TFITSHeader& header, int cards, std::size_t size) {
    Require(cards == static_cast<int>(header.size()), "the count is the cards held");
    Require(header.size() <= size / qv::FITSCardBytes, "only whole cards of the file");
    for (std::size_t i = 0; i < header.size(); ++i) {
        Require(header[i].size() == qv::FITSCardBytes, "a card is 80 columns");
        Require(i + 1 == header.size() || !IsEnd(header[i]), "reading stops at END");
    }
}

void LookUp(qv::IMessageSink& sink, const qv::TFITSHeader& header, const std::string& keyword) {
    const bool found = qv::HasKeyword(sink, header, keyword);
    if (!found) {
        Require(qv::GetIntKeyword(sink, header, keyword) == 0, "a missing integer is 0");
        Require(qv::GetFloatKeyword(sink, header, keyword) == 0, "a missing real is 0");
    }
}

// A single card's integer: the value when it fits 32 bits, else 0 with a message.
void CheckIntegerCard(const std::string& card, const std::string& keyword, std::int64_t value) {
    qv::TRecordingSink sink;
    const std::int32_t back = qv::GetIntKeyword(sink, {card}, keyword);
    const bool fits = value >= std::numeric_limits<std::int32_t>::min() &&
                      value <= std::numeric_limits<std::int32_t>::max();
    Require(fits ? back == value && sink.Messages().empty() : back == 0 && !sink.Messages().empty(),
            "an integer card reads back");
}

// A real card keeps at least 13 significant digits (a 20-column value with a three-digit
// exponent has no room for more); infinities and NaN read back as such.
void CheckReal(long double back, double value) {
    if (std::isnan(value)) {
        Require(std::isnan(back), "NaN reads back");
    } else if (std::isinf(value)) {
        Require(back == value, "an infinity reads back");
    } else {
        const long double error = std::fabs(back - value);
        // The shortest digits of a tiny denormal may be half its spacing away from it.
        const long double allowed = std::max(1e-12L * std::fabs(value), 0.5L * DBL_TRUE_MIN);
        Require(error <= allowed, "a real card reads back");
    }
}

// The text between the quotes, doubled quotes made single.
std::string Unquoted(const std::string& card) {
    std::string text;
    for (std::size_t i = 11; i < card.size(); ++i) {
        if (card[i] != '\'') {
            text += card[i];
        } else if (i + 1 < card.size() && card[i + 1] == '\'') {
            text += card[++i];
        } else {
            return text;
        }
    }
    Require(false, "a string card closes its quote");
    return text;
}

// The text, or as much of it as fits, blanks padding it to eight characters.
void CheckStringCard(const std::string& card, const std::string& text) {
    Require(card.size() == qv::FITSCardBytes && card[10] == '\'', "a string card's layout");
    const std::string back = Unquoted(card);
    const std::size_t kept = std::min(back.size(), text.size());
    Require(back.compare(0, kept, text, 0, kept) == 0, "a string card holds its text");
    Require(back.find_first_not_of(' ', kept) == std::string::npos, "only blanks pad the text");
    if (kept < text.size()) {
        const std::size_t quotes = std::count(back.begin(), back.end(), '\'');
        const std::size_t next = text[kept] == '\'' ? 2 : 1;
        Require(back.size() + quotes + next > 68, "a text is cut only where it must be");
    }
}

void CheckBuilders(FuzzedDataProvider& in) {
    qv::TSilentSink sink;
    const std::string keyword = in.ConsumeRandomLengthString(10);
    const auto integer = in.ConsumeIntegral<std::int64_t>();
    const auto real = in.ConsumeFloatingPoint<double>();
    const std::string text = in.ConsumeRandomLengthString(100);

    for (const std::string& card :
         {qv::LogicalCard(keyword, true), qv::IntegerCard(keyword, integer),
          qv::RealCard(keyword, real), qv::StringCard(keyword, text), qv::KeywordCard(keyword)})
        Require(card.size() >= qv::FITSCardBytes && qv::HasKeyword(sink, {card}, keyword),
                "a card is 80 columns and carries its keyword");
    Require(qv::LogicalCard(keyword, false)[29] == 'F', "a logical card");
    CheckIntegerCard(qv::IntegerCard(keyword, integer), keyword, integer);
    CheckReal(qv::GetFloatKeyword(sink, {qv::RealCard(keyword, real)}, keyword), real);
    CheckStringCard(qv::StringCard(keyword, text), text);
    const std::string comment = qv::CommentCard(text);
    Require(comment.size() >= qv::FITSCardBytes && comment.compare(8, text.size(), text) == 0,
            "a comment card holds its text");

    // The header the writer makes describes the image it was made for.
    const auto bitpix = in.ConsumeBool() ? 16 : -32;
    const int width = in.ConsumeIntegral<int>();
    const int height = in.ConsumeIntegral<int>();
    const qv::TFITSHeader made = qv::MakeFITSHeader(bitpix, width, height, real, 1 / real, text);
    const qv::TFITSLayout layout = qv::GetFITSLayout(sink, made);
    Require(layout.BitPix == bitpix && layout.Width == width && layout.Height == height &&
                layout.NAxis == 2,
            "a made header's layout");
    CheckReal(layout.BScale, real);
    CheckReal(layout.BZero, 1 / real);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static qv::fuzz::TMemoryFile file;
    qv::TSilentSink sink;
    qv::TFITSHeader header;
    const int cards = qv::ReadFITSHeader(sink, file.Hold(data, size), header);
    CheckRead(header, cards, size);

    FuzzedDataProvider in(data, size);
    const std::string keyword = in.ConsumeRandomLengthString(10);
    for (const std::string& k : {std::string("SIMPLE"), std::string("BITPIX"),
                                 std::string("NAXIS"), std::string("NAXIS1"),
                                 std::string("NAXIS2"), std::string("BZERO"),
                                 std::string("BSCALE"), std::string("END"), std::string(),
                                 std::string("LONGER THAN EIGHT"), keyword})
        LookUp(sink, header, k);
    qv::GetFITSLayout(sink, header);

    // A rewritten integer reads back when its card is the only one of its keyword.
    const auto value = in.ConsumeIntegral<std::int32_t>();
    qv::SetIntKeyword(header, keyword, value);
    const std::string padded = (keyword.substr(0, 8) + std::string(8, ' ')).substr(0, 8);
    const auto matches = std::count_if(header.begin(), header.end(), [&](const std::string& c) {
        return c.compare(0, 8, padded) == 0;
    });
    if (matches == 1)
        Require(qv::GetIntKeyword(sink, header, keyword) == value, "a rewritten integer");

    CheckBuilders(in);
    return 0;
}
