/*
 * Checks the reading and writing of FITS files and their header cards against bytes built by hand.
 * Card, Line and ImageCards make up a header, FitsFile joins it to samples encoded by Big16 or
 * BigFloats, and the TFitsFiles fixture puts the result on disk and reads it into its Header and
 * Buffer. The write tests go the other way and look at the bytes on disk. Small row targets and
 * sources defined here stand in for other memory layouts, refused memory and images that do not
 * match their header. Messages pile up in a sink, so tests that check several failures clear it in
 * between.
 */
#include "core/FITS.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <regex>

using namespace qv;
using qv::test::ReadAll;
using qv::test::TTempDir;
using qv::test::WriteAll;

namespace {

// One 80-column card: keyword, "= " and the value right-justified to column 30.
std::string Card(const std::string& keyword, const std::string& value) {
    char text[81];
    // A value longer than 20 characters runs on past column 30, and snprintf cuts the text at 80
    // columns.
    std::snprintf(text, sizeof text, "%-8s= %20s", keyword.c_str(), value.c_str());
    std::string card(text);
    card.resize(80, ' ');
    return card;
}
// A card given as literal text, for layouts that Card cannot make. The resize pads a short text
// with blanks and cuts a long one at column 80.
std::string Line(const std::string& text) {
    std::string card = text;
    card.resize(80, ' ');
    return card;
}

// A file: the cards, blanks to the end of the record, then the data bytes as given.
std::string FitsFile(const std::vector<std::string>& cards, const std::string& data) {
    std::string bytes;
    for (const std::string& c : cards)
        bytes += c;
    // Rounds up to whole 2880-byte records: 6 cards, 480 bytes, give 2880; 36 cards give exactly
    // 2880; 37 cards, 2960 bytes, give 5760. The data after it is not padded, so a test can make
    // it as short as it likes.
    bytes.resize((bytes.size() + 2879) / 2880 * 2880, ' ');
    return bytes + data;
}

// The cards an image needs, without END or scaling, so that a test can append its own before
// WithEnd closes the header.
std::vector<std::string> ImageCards(int bitpix, int width, int height) {
    return {Card("SIMPLE", "T"), Card("BITPIX", std::to_string(bitpix)), Card("NAXIS", "2"),
            Card("NAXIS1", std::to_string(width)), Card("NAXIS2", std::to_string(height))};
}

std::vector<std::string> Plus(std::vector<std::string> cards,
                              const std::vector<std::string>& more) {
    cards.insert(cards.end(), more.begin(), more.end());
    return cards;
}

std::vector<std::string> WithEnd(std::vector<std::string> cards) {
    cards.push_back(Line("END"));
    return cards;
}

// Encodes samples as FITS stores them, the high byte first and negatives in two's complement: -2
// becomes FF FE.
std::string Big16(const std::vector<int>& raw) {
    std::string bytes;
    for (int r : raw) {
        bytes += static_cast<char>((r >> 8) & 0xff);
        bytes += static_cast<char>(r & 0xff);
    }
    return bytes;
}

// Takes the bits of each float from the top byte down: 1.5f is 0x3FC00000 and becomes 3F C0 00 00.
// Working on bits keeps NaN payloads and signed zeros as given.
std::string BigFloats(const std::vector<float>& values) {
    std::string bytes;
    for (float v : values) {
        const auto b = std::bit_cast<std::uint32_t>(v);
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += static_cast<char>((b >> shift) & 0xff);
    }
    return bytes;
}

// Copies the samples into a vector so that gtest can compare and print them. Meant for 16-bit
// buffers.
std::vector<std::uint16_t> Words(const TFITSBuffer& buffer) {
    return {buffer.Words(), buffer.Words() + buffer.Layout.SampleCount()};
}

// Records whether the reader asked for memory, so refusals can be shown to come first.
class TCountingTarget final : public IFITSRowTarget {
public:
    // Returning false refuses the memory, so the read must end here without asking for a row.
    bool Prepare(const TFITSLayout&) override {
        Prepared = true;
        return false;
    }
    void* Row(int) override { return nullptr; }
    bool Prepared = false;
};

// Header and Buffer are filled again by each Read, so a test has to look at one result before it
// reads the next file.
struct TFitsFiles : ::testing::Test {
    TTempDir Dir;
    TRecordingSink Sink;
    TFITSHeader Header;
    TFITSBuffer Buffer;

    // Replaces the file of that name, x.fit unless told otherwise, and returns its full path.
    std::string Put(const std::string& bytes, const std::string& name = "x.fit") {
        const std::string path = Dir.File(name);
        WriteAll(path, bytes);
        return path;
    }
    int Read(const std::string& bytes) { return ReadFITS(Sink, Put(bytes), Header, Buffer); }
};

} // namespace

// ---- reading ------------------------------------------------------------------------------------

TEST_F(TFitsFiles, DataStartsAtTheRecordAfterTheEndCard) {
    // The counts include END and lie on both sides of a full record: 36 cards of 80 bytes fill
    // 2880 exactly, so the data follows at once, while a 37th card takes a second record and moves
    // the data to 5760.
    for (int cards : {35, 36, 37}) {
        std::vector<std::string> header = ImageCards(16, 1, 1);
        // Filler up to one card short of the count, which leaves room for END.
        while (static_cast<int>(header.size()) < cards - 1)
            header.push_back(Line("COMMENT filler"));
        header.push_back(Line("END"));
        std::string bytes;
        for (const std::string& c : header)
            bytes += c;
        const std::size_t offset = cards <= 36 ? 2880 : 5760;
        bytes.resize(offset, ' ');
        bytes += Big16({1234});
        bytes.resize(offset + 2880, '\0');

        TFITSHeader read;
        // ReadFITSHeader returns the number of cards read, END included.
        EXPECT_EQ(ReadFITSHeader(Sink, Put(bytes), read), cards);
        ASSERT_EQ(Read(bytes), 0) << cards;
        EXPECT_EQ(Header.size(), static_cast<std::size_t>(cards));
        EXPECT_EQ(Buffer.Words()[0], 1234) << cards;
    }
    EXPECT_TRUE(Sink.Texts().empty());
}

TEST_F(TFitsFiles, SixteenBitSamplesWithBzero32768SpanTheUnsignedRange) {
    auto cards = ImageCards(16, 3, 1);
    cards.push_back(Card("BZERO", "32768"));
    cards.push_back(Card("BSCALE", "1"));
    ASSERT_EQ(Read(FitsFile(WithEnd(cards), Big16({-32768, 32767, 0}))), 0);
    // value = 32768 + raw: the lowest raw sample gives 0, the highest 65535, and raw 0 gives
    // 32768.
    EXPECT_EQ(Words(Buffer), (std::vector<std::uint16_t>{0, 65535, 32768}));
    EXPECT_EQ(Buffer.Layout.Width, 3);
    EXPECT_EQ(Buffer.Layout.Height, 1);
}

TEST_F(TFitsFiles, MissingScalingCardsMeanOneAndZero) {
    ASSERT_EQ(Read(FitsFile(WithEnd(ImageCards(16, 2, 1)), Big16({-5, 7}))), 0);
    // Without BZERO a negative sample keeps its low 16 bits: -5 becomes 65536 - 5 = 65531.
    EXPECT_EQ(Words(Buffer), (std::vector<std::uint16_t>{65531, 7}));

    ASSERT_EQ(Read(FitsFile(WithEnd(ImageCards(-32, 2, 1)), BigFloats({-2.5f, 1e30f}))), 0);
    EXPECT_EQ(Buffer.Floats()[0], -2.5f);
    EXPECT_EQ(Buffer.Floats()[1], 1e30f);
}

TEST_F(TFitsFiles, TheLastOfTwoNaxis1CardsCounts) {
    auto cards = ImageCards(16, 5, 1);
    cards.push_back(Card("NAXIS1", "2"));
    // Four bytes of data are enough for the second card's width of 2. A width of 5 would need ten,
    // and the read would fail as too short.
    ASSERT_EQ(Read(FitsFile(WithEnd(cards), Big16({1, 2}))), 0);
    EXPECT_EQ(Buffer.Layout.Width, 2);
    EXPECT_EQ(Words(Buffer), (std::vector<std::uint16_t>{1, 2}));
}

TEST_F(TFitsFiles, OneAxisIsOneRow) {
    const std::vector<std::string> cards{Card("SIMPLE", "T"), Card("BITPIX", "16"),
                                         Card("NAXIS", "1"), Card("NAXIS1", "3"), Line("END")};
    ASSERT_EQ(Read(FitsFile(cards, Big16({4, 5, 6}))), 0);
    EXPECT_EQ(Buffer.Layout.Height, 1);
    EXPECT_EQ(Words(Buffer), (std::vector<std::uint16_t>{4, 5, 6}));
}

// Every raw 16-bit value through the integer shortcut and through the general formula must give
// round(BZERO + BSCALE * raw) in extended precision, low 16 bits.
TEST_F(TFitsFiles, SixteenBitScalingMatchesTheExtendedFormulaForEveryRawValue) {
    // 256 x 256 samples hold each 16-bit value once, from -32768 up.
    std::vector<int> raw(65536);
    for (int i = 0; i < 65536; ++i)
        raw[i] = i - 32768;
    // The pairs cover whole and fractional offsets, values outside 0 to 65535, and scales that are
    // fractional or negative. With BZERO 100000, raw 0 gives 100000 - 65536 = 34464; with 0.5, raw
    // 0 and 1 give 0.5 and 1.5, which round to even as 0 and 2.
    const std::pair<const char*, const char*> scalings[] = {
        {"32768", "1"}, {"-5", "1"}, {"100000", "1"}, {"0.5", "1"}, {"10", "2.5"}, {"-3", "-0.5"}};
    for (auto [bzero, bscale] : scalings) {
        auto cards = ImageCards(16, 256, 256);
        cards.push_back(Card("BZERO", bzero));
        cards.push_back(Card("BSCALE", bscale));
        ASSERT_EQ(Read(FitsFile(WithEnd(cards), Big16(raw))), 0);
        const long double z = std::stold(bzero), s = std::stold(bscale);
        // Mismatches are counted, so a broken formula gives one failure per scaling and not up to
        // 65536 of them.
        int wrong = 0;
        for (int i = 0; i < 65536; ++i) {
            // The step through a signed 64-bit integer matters: converting a negative floating
            // value straight to an unsigned type is undefined, while the integer conversion wraps,
            // so -5 becomes 65531.
            const auto expected = static_cast<std::uint16_t>(
                static_cast<std::int64_t>(std::nearbyint(z + s * raw[i])));
            wrong += Buffer.Words()[i] != expected;
        }
        EXPECT_EQ(wrong, 0) << bzero << " " << bscale;
    }
}

TEST_F(TFitsFiles, FloatSamplesFollowTheExtendedFormulaBitForBit) {
    // Arithmetic turns a signalling NaN into a quiet one with different bits, so a reader that
    // copied the samples when the scaling is 0 and 1 would be caught here. The negative zero shows
    // the same, as 0 + -0.0 is +0.0.
    const float nan = std::bit_cast<float>(0x7fa00001u); // signalling
    const std::vector<float> raw{-0.0f, 0.0f, 1.5f, -3e-39f, 3.4e38f, nan, -INFINITY};
    const std::pair<const char*, const char*> scalings[] = {{"0", "1"}, {"0.25", "1"}, {"1", "3"}};
    for (auto [bzero, bscale] : scalings) {
        auto cards = ImageCards(-32, static_cast<int>(raw.size()), 1);
        cards.push_back(Card("BZERO", bzero));
        cards.push_back(Card("BSCALE", bscale));
        ASSERT_EQ(Read(FitsFile(WithEnd(cards), BigFloats(raw))), 0);
        const long double z = std::stold(bzero), s = std::stold(bscale);
        for (std::size_t i = 0; i < raw.size(); ++i) {
            // Rounded to a float once, at the end. With BSCALE 3 the sample 3.4e38 goes beyond the
            // largest float and becomes infinity.
            const auto expected = static_cast<float>(z + s * static_cast<long double>(raw[i]));
            EXPECT_EQ(std::bit_cast<std::uint32_t>(Buffer.Floats()[i]),
                      std::bit_cast<std::uint32_t>(expected))
                << bzero << " " << bscale << " sample " << i;
        }
    }
}

TEST_F(TFitsFiles, MalformedFilesAreRefusedWithAPlainMessageBeforeAnyAllocation) {
    // One header record and 32 bytes of samples. Cutting it to 2880 + 31 bytes leaves the data a
    // single byte short.
    const std::string full = FitsFile(WithEnd(ImageCards(16, 4, 4)), Big16(std::vector<int>(16)));
    auto withCard = [](std::vector<std::string> cards, const std::string& keyword,
                       const std::string& value) {
        // The keyword is padded to eight columns before comparing, so replacing NAXIS leaves
        // NAXIS1 and NAXIS2 alone.
        for (std::string& c : cards)
            if (c.compare(0, 8, (keyword + "        ").substr(0, 8)) == 0) c = Card(keyword, value);
        return cards;
    };
    const std::string name = Dir.File("x.fit");
    const std::string dims = "Only FITS files with 1 or 2 dimensions are supported.";
    const std::string type =
        "This FITS file contains a data type which is not currently supported.";
    const std::string shorter = "The FITS file " + name + " is shorter than its header says.";
    const std::string none = "The FITS file " + name + " has no pixels.";
    const std::string noEnd = "The FITS header of " + name + " has no END card.";
    // Each row breaks one thing and gives the full message expected. The huge axes would need
    // 2000000000 * 2000000000 * 4 = 1.6e19 bytes, past what a signed 64-bit count holds, so the
    // size check must not overflow into a small number. The cut at 250 bytes falls inside the
    // fourth card.
    const struct {
        const char* what;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"NAXIS 3",
         FitsFile(
             WithEnd(Plus(withCard(ImageCards(16, 4, 4), "NAXIS", "3"), {Card("NAXIS3", "2")})),
             ""),
         dims},
        {"NAXIS 0", FitsFile(WithEnd(withCard(ImageCards(16, 4, 4), "NAXIS", "0")), ""), dims},
        {"BITPIX 8", FitsFile(WithEnd(ImageCards(8, 4, 4)), std::string(16, '\0')), type},
        {"BITPIX -64", FitsFile(WithEnd(ImageCards(-64, 4, 4)), std::string(128, '\0')), type},
        {"BITPIX 32", FitsFile(WithEnd(ImageCards(32, 4, 4)), std::string(64, '\0')), type},
        {"data cut short", full.substr(0, 2880 + 31), shorter},
        {"header only", full.substr(0, 2880), shorter},
        {"huge axes", FitsFile(WithEnd(ImageCards(-32, 2000000000, 2000000000)), ""), shorter},
        {"zero width", FitsFile(WithEnd(ImageCards(16, 0, 4)), ""), none},
        {"negative height", FitsFile(WithEnd(ImageCards(16, 4, -4)), ""),
         name + " cannot be opened: its NAXIS2 is missing, out of place or not a whole number of "
                "at least 0."},
        {"no END", FitsFile(ImageCards(16, 4, 4), Big16(std::vector<int>(16))), noEnd},
        {"cut inside the header", full.substr(0, 250), noEnd},
        {"empty file", "", noEnd},
    };
    for (const auto& c : cases) {
        Sink.Clear();
        // A new target for each file, so that Prepared tells whether this read got as far as
        // asking for memory. It must not have: a size from a bad header should not lead to an
        // allocation.
        TCountingTarget target;
        EXPECT_EQ(ReadFITS(Sink, Put(c.bytes), Header, target), -1) << c.what;
        EXPECT_FALSE(target.Prepared) << c.what;
        EXPECT_EQ(Sink.Texts(), std::vector<std::string>{c.message}) << c.what;
        EXPECT_EQ(Sink.Messages().at(0).Icon, TMsgIcon::Error) << c.what;
    }
}

TEST_F(TFitsFiles, AMissingFileOrRefusedMemoryFails) {
    const std::string missing = Dir.File("missing.fit");
    EXPECT_EQ(ReadFITS(Sink, missing, Header, Buffer), -1);
    EXPECT_EQ(Sink.Texts(),
              std::vector<std::string>{"An error occurred opening FITS file: " + missing});
    // Reading the header alone fails with the same -1 for a missing file.
    EXPECT_EQ(ReadFITSHeader(Sink, missing, Header), -1);

    Sink.Clear();
    TCountingTarget refusing;
    const std::string good = FitsFile(WithEnd(ImageCards(16, 1, 1)), Big16({1}));
    EXPECT_EQ(ReadFITS(Sink, Put(good), Header, refusing), -1);
    // Here the file is sound, so the reader does ask for memory. The refusal is reported as error
    // 2002, unlike the plain messages for a malformed file.
    EXPECT_TRUE(refusing.Prepared);
    EXPECT_EQ(Sink.Texts(),
              std::vector<std::string>{"An error has occured. Please note error number: 2002."});
}

// ---- keywords -----------------------------------------------------------------------------------

TEST(FITSKeywords, ValuesParseWithSignsExponentsAndComments) {
    // Forms that FITS allows in a value: signs, a Fortran D exponent, a number ending in its
    // decimal point, and a slash that starts the comment. The last card mentions A in its text but
    // has the keyword COMMENT, so it must not count as A.
    const TFITSHeader header{Card("A", "+42"),
                             Card("B", "-7"),
                             Card("C", "1.5D+03"),
                             Card("D", "+2.5E-1"),
                             Line("E       = 12 / free-format comment"),
                             Card("F", "32768."),
                             Line("COMMENT A = 3")};
    TRecordingSink sink;
    EXPECT_EQ(GetIntKeyword(sink, header, "A"), 42);
    EXPECT_EQ(GetIntKeyword(sink, header, "B"), -7);
    EXPECT_EQ(GetFloatKeyword(sink, header, "C"), 1500.0L);
    EXPECT_EQ(GetFloatKeyword(sink, header, "D"), 0.25L);
    EXPECT_EQ(GetIntKeyword(sink, header, "E"), 12);
    EXPECT_EQ(GetFloatKeyword(sink, header, "F"), 32768.0L);
    // A missing keyword gives 0 with no message, so a caller that has to tell it from a stored 0
    // needs HasKeyword.
    EXPECT_EQ(GetIntKeyword(sink, header, "NONE"), 0);
    EXPECT_EQ(GetFloatKeyword(sink, header, "NONE"), 0.0L);
    EXPECT_TRUE(HasKeyword(sink, header, "E"));
    EXPECT_FALSE(HasKeyword(sink, header, "e")); // case-sensitive
    EXPECT_FALSE(HasKeyword(sink, header, "ZZ"));
    EXPECT_TRUE(sink.Texts().empty());
}

TEST(FITSKeywords, FreeFormatValuesAreReadWhereverTheyStart) {
    // Nine characters and 21 blanks make 30, so the value starts in column 31, just outside the
    // fixed columns 11 to 30.
    const std::string column31 = "NAXIS1  =" + std::string(21, ' '); // the value's first column
    const struct {
        std::string card;
        long double value;
    } cases[] = {
        {column31 + "2048", 2048},
        {column31 + "          4096 / far out", 4096},
        {"BSCALE  =" + std::string(55, ' ') + "2.5E0", 2.5L},
        {"BZERO   = 32768", 32768},
        {"BZERO   =                   10 20", 10}, // no free value: the fixed columns count
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.card);
        TRecordingSink sink;
        const TFITSHeader header{Line(c.card)};
        const std::string keyword = c.card.substr(0, c.card.find(' '));
        EXPECT_EQ(GetFloatKeyword(sink, header, keyword), c.value);
        // 2.5 has no integer reading, so the integer check is for whole values.
        if (c.value == std::trunc(c.value)) {
            EXPECT_EQ(GetIntKeyword(sink, header, keyword), static_cast<std::int32_t>(c.value));
        }
        EXPECT_TRUE(sink.Texts().empty());
    }

    // A rewritten free-format card reads as its new value only, and keeps its comment.
    TFITSHeader header{Line(column31 + "2048 / width")};
    SetIntKeyword(header, "NAXIS1", 100);
    TRecordingSink sink;
    EXPECT_EQ(GetIntKeyword(sink, header, "NAXIS1"), 100);
    EXPECT_EQ(header[0], Line(Card("NAXIS1", "100").substr(0, 30) + "     / width"));
}

TEST(FITSKeywords, AValueThatDoesNotParseIsReportedAndCountsAsZero) {
    // Bad values followed by good ones of the same keyword, then 4294967296, which is 2^32 and too
    // large for a 32-bit integer, and a logical value where a number is asked for.
    const TFITSHeader header{Card("BITPIX", "abc"), Card("BITPIX", "16"),      Card("BZERO", "x1"),
                             Card("BZERO", "5.5"),  Card("BIG", "4294967296"), Card("FLAG", "T")};
    TRecordingSink sink;
    // The integer lookup ends with 0 at the card that fails, although a later BITPIX card holds
    // 16. The real lookup for BZERO below goes on to the next card.
    EXPECT_EQ(GetIntKeyword(sink, header, "BITPIX"), 0);
    EXPECT_EQ(GetIntKeyword(sink, header, "BIG"), 0);
    // A real value that fails counts as 0 for that card only; later cards are still read.
    EXPECT_EQ(GetFloatKeyword(sink, header, "BZERO"), 5.5L);
    EXPECT_EQ(GetFloatKeyword(sink, header, "FLAG"), 0.0L);
    EXPECT_EQ(sink.Texts(),
              (std::vector<std::string>{"An error occurred processing FITS keyword: BITPIX.",
                                        "An error occurred processing FITS keyword: BIG.",
                                        "An error occurred processing FITS keyword: BZERO.",
                                        "An error occurred processing FITS keyword: FLAG."}));
}

TEST(FITSKeywords, SetIntKeywordRewritesColumns11To30OfTheFirstCard) {
    TFITSHeader header{Line("NAXIS1  =                  100 / width"), Card("NAXIS1", "7"),
                       Line("NAXIS1X =                    1")};
    // Rewriting touches the first NAXIS1 card and not the second, whereas reading takes the last
    // one. NAXIS1X must not match, as its keyword is longer.
    SetIntKeyword(header, "NAXIS1", 4096);
    EXPECT_EQ(header[0], Line("NAXIS1  =                 4096 / width"));
    EXPECT_EQ(header[1], Card("NAXIS1", "7"));
    // A keyword that is absent is not added, so the header keeps its three cards.
    SetIntKeyword(header, "NAXIS3", 1);
    EXPECT_EQ(header.size(), 3u);
}

// ---- cards --------------------------------------------------------------------------------------

TEST(FITSCards, BuildersPlaceValuesInTheirColumns) {
    EXPECT_EQ(LogicalCard("SIMPLE", true), Card("SIMPLE", "T"));
    EXPECT_EQ(IntegerCard("NAXIS1", -4096), Card("NAXIS1", "-4096"));
    EXPECT_EQ(KeywordCard("END"), Line("END"));
    EXPECT_EQ(CommentCard("hello"), Line("COMMENT hello"));
    // A string shorter than eight characters is filled with blanks inside its quotes, as
    // fixed-format FITS strings are.
    EXPECT_EQ(StringCard("ORIGIN", "abc"), Line("ORIGIN  = 'abc     '"));
    EXPECT_EQ(StringCard("ORIGIN", "Quorvel Image 3.0"), Line("ORIGIN  = 'Quorvel Image 3.0'"));
    // Quotes are doubled, as FITS requires.
    EXPECT_EQ(StringCard("OBJECT", "O'Neil's"), Line("OBJECT  = 'O''Neil''s'"));
}

TEST(FITSCards, LongStringsEndInColumn80WithoutSplittingADoubledQuote) {
    // 80 columns less the ten before the value and the two quotes leave 68, so two of the 70
    // characters are dropped.
    const std::string path70(70, 'p');
    const std::string card = StringCard("ORIGNAME", path70);
    EXPECT_EQ(card, "ORIGNAME= '" + std::string(68, 'p') + "'");

    // After 67 characters one column is left, and a doubled quote needs two. It is dropped whole
    // together with the x behind it, which leaves a blank in column 80. Half a pair would end the
    // string too early for a reader.
    const std::string quoted = std::string(67, 'q') + "'x";
    EXPECT_EQ(StringCard("ORIGNAME", quoted), "ORIGNAME= '" + std::string(67, 'q') + "' ");
}

TEST(FITSCards, RealCardsReadBackToTheSameDoubleInTwentyColumns) {
    // One digit, a point, at least one more digit and a signed exponent; a value such as 1 is
    // therefore written 1.0E+00.
    const std::regex form(R"(-?[0-9]\.[0-9]+E[+-][0-9]+)");
    const double values[] = {32768,    1,           0,           -0.0,
                             -1.5,     0.1,         1.0 / 3,     1e-300,
                             -2.5e300, 65535.0 / 7, 1.0 / 65535, -1.2345678901234567e-300};
    for (double v : values) {
        const std::string card = RealCard("BZERO", v);
        ASSERT_EQ(card.size(), 80u);
        EXPECT_EQ(card.substr(0, 10), "BZERO   = ");
        // Index 29 is column 30, where a right-justified value ends.
        EXPECT_NE(card[29], ' ') << v;
        const std::string text =
            card.substr(10, 20).substr(card.substr(10, 20).find_first_not_of(' '));
        EXPECT_TRUE(std::regex_match(text, form)) << text;
        TRecordingSink sink;
        const auto back = static_cast<double>(GetFloatKeyword(sink, {card}, "BZERO"));
        // A text that fills the 20 columns may have been shortened. The longest case, a negative
        // number with a three-digit exponent, spends seven columns on sign, point and exponent and
        // keeps 13 digits, an error of at most 5e-13 of the value, within the 1e-12 allowed.
        if (text.size() < 20) { // every value that has a short exact form gets it
            EXPECT_EQ(back, v) << text;
        } else { // too many digits for the field: the nearest that fits
            EXPECT_NEAR(back, v, std::fabs(v) * 1e-12) << text;
        }
    }
    EXPECT_EQ(RealCard("BZERO", 32768).substr(10, 20), std::string(10, ' ') + "3.2768E+04");
}

TEST(FITSCards, MakeFITSHeaderMakesElevenCardsOrTenWithoutAName) {
    // The two numbers after the height are BSCALE and BZERO in that order, while the header lists
    // BZERO first.
    const TFITSHeader header = MakeFITSHeader(16, 640, 480, 1, 32768, "/data/m31.fit");
    const TFITSHeader expected{Card("SIMPLE", "T"),
                               Card("BITPIX", "16"),
                               Card("NAXIS", "2"),
                               Card("NAXIS1", "640"),
                               Card("NAXIS2", "480"),
                               Card("BZERO", "3.2768E+04"),
                               Card("BSCALE", "1.0E+00"),
                               Line("ORIGIN  = 'Quorvel Image 3.0'"),
                               Line("COMMENT https://www.tallowmerelabs.example/quorvel"),
                               Line("ORIGNAME= '/data/m31.fit'"),
                               Line("END")};
    EXPECT_EQ(header, expected);
    // An empty name drops the ORIGNAME card, so END moves up to index 9 and the comment before it
    // stays at index 8.
    const TFITSHeader unnamed = MakeFITSHeader(-32, 2, 3, 1, 0, "");
    ASSERT_EQ(unnamed.size(), 10u);
    EXPECT_EQ(unnamed[1], Card("BITPIX", "-32"));
    EXPECT_EQ(unnamed[8], Line("COMMENT https://www.tallowmerelabs.example/quorvel"));
    EXPECT_EQ(unnamed[9], Line("END"));
}

// ---- writing ------------------------------------------------------------------------------------

TEST_F(TFitsFiles, DataIsPaddedToWholeRecordsAndNoMore) {
    // 100 x 100 words take 20000 bytes, which round up to seven records, 20160. 120 x 120 words
    // take 28800, exactly ten records, and must not gain an empty one.
    for (auto [side, dataBytes] : {std::pair{100, 20160}, {120, 28800}}) {
        // With BZERO 32768 the word 32768 is stored as 0, so the data bytes are expected to be
        // zero.
        const std::vector<std::uint16_t> words(side * side, 32768);
        const std::string path = Dir.File("w.fit");
        ASSERT_EQ(WriteFITS(Sink, path, MakeFITSHeader(16, side, side, 1, 32768, ""), words.data(),
                            words.size()),
                  0);
        const std::string bytes = ReadAll(path);
        ASSERT_EQ(bytes.size(), 2880u + dataBytes) << side;
        // Ten cards take 800 bytes; the rest of the header record is blanks, while the data record
        // is filled with zero bytes.
        EXPECT_EQ(bytes.substr(10 * 80, 2880 - 10 * 80), std::string(2880 - 800, ' '));
        EXPECT_EQ(bytes.substr(2880, side * side * 2), std::string(side * side * 2, '\0'));
        EXPECT_EQ(bytes.substr(2880 + side * side * 2),
                  std::string(dataBytes - side * side * 2, '\0'));
    }
    EXPECT_TRUE(Sink.Texts().empty());
}

TEST_F(TFitsFiles, ReadAndWriteAgainKeepsTheHeaderAndTheRawSamples) {
    auto cards = ImageCards(16, 3, 2);
    cards.push_back(Card("BZERO", "32768"));
    cards.push_back(Card("BSCALE", "1"));
    cards.push_back(Line("DATE-OBS= '2024-01-02T03:04:05'"));
    cards.push_back(Line("HISTORY dark subtracted"));
    const std::string data = Big16({-32768, 32767, 0, 1, -1, 12345});
    std::string original = FitsFile(WithEnd(cards), data);
    // The twelve data bytes are padded to a full record, as the writer does, so that the whole
    // files can be compared.
    original.resize(2880 * 2, '\0');
    ASSERT_EQ(Read(original), 0);

    // Words are taken back through BZERO to the raw samples, and the header goes out as it was
    // read, with the cards the reader makes no use of.
    const std::string copy = Dir.File("copy.fit");
    ASSERT_EQ(WriteFITS(Sink, copy, Header, Buffer.Words(), Buffer.Layout.SampleCount()), 0);
    EXPECT_EQ(ReadAll(copy), original);
}

TEST_F(TFitsFiles, ScaledSamplesAreWrittenBackWithTheExtendedFormula) {
    // Words are the values shown, 0...65535: 65535 is not -1.
    const std::vector<std::uint16_t> words{0, 65535, 100, 7, 32767, 11};
    auto header = WithEnd(ImageCards(16, 6, 1));
    header.insert(header.end() - 1, {Card("BZERO", "10"), Card("BSCALE", "4")});
    ASSERT_EQ(WriteFITS(Sink, Dir.File("s.fit"), header, words.data(), words.size()), 0);
    // The header fits one record, so the six words are the twelve bytes that start at 2880.
    const std::string data = ReadAll(Dir.File("s.fit")).substr(2880, 12);
    // round((w - 10) / 4), ties to even: -2.5 -> -2, 16381.25 -> 16381, 22.5 -> 22, -0.75 -> -1.
    EXPECT_EQ(data, Big16({-2, 16381, 22, -1, 8189, 0}));

    const std::vector<float> floats{1.5f, -0.0f, 1e-45f};
    auto fheader = WithEnd(ImageCards(-32, 3, 1));
    fheader.insert(fheader.end() - 1, {Card("BZERO", "0.5"), Card("BSCALE", "3")});
    ASSERT_EQ(WriteFITS(Sink, Dir.File("f.fit"), fheader, floats.data(), floats.size()), 0);
    std::vector<float> expected;
    // The L suffixes keep the whole formula in long double, with a single rounding to float at the
    // end. Rounding after the subtraction could give another last bit.
    for (float v : floats)
        expected.push_back(static_cast<float>((v - 0.5L) / 3.0L));
    EXPECT_EQ(ReadAll(Dir.File("f.fit")).substr(2880, 12), BigFloats(expected));
}

namespace {

// A source of zero samples that reports whatever kind and size it is given, so that a write can be
// offered an image at odds with its header. Its storage allows four bytes per sample, enough for
// both kinds.
class TFlatSource final : public IFITSRowSource {
public:
    TFlatSource(int bitpix, int width, int height)
        : FBitPix(bitpix), FWidth(width), FHeight(height), FData(width * height * 4) {}
    int BitPix() const override { return FBitPix; }
    int Width() const override { return FWidth; }
    int Height() const override { return FHeight; }
    const void* Row(int y) const override {
        return FData.data() + y * FWidth * (FBitPix == 16 ? 2 : 4);
    }

private:
    int FBitPix, FWidth, FHeight;
    std::vector<std::uint8_t> FData;
};

} // namespace

TEST_F(TFitsFiles, AFailedWriteLeavesTheOldFileAsItWas) {
    // Not a FITS file on purpose: if any of these writes touched the path, the text would no
    // longer match.
    const std::string path = Put("the old file");
    const std::vector<std::uint16_t> words(100 * 100, 1);
    const TFITSHeader header = MakeFITSHeader(16, 100, 100, 1, 32768, "");
    const std::string error2001 = "An error has occured. Please note error number: 2001.";

    // Each source differs from the header in one property, and the write must be refused with
    // error 2001.
    const struct {
        const char* what;
        TFlatSource source;
    } mismatches[] = {
        {"kind", {-32, 100, 100}}, {"width", {16, 99, 100}}, {"height", {16, 100, 101}}};
    for (const auto& m : mismatches) {
        Sink.Clear();
        EXPECT_EQ(WriteFITS(Sink, path, header, m.source), -1) << m.what;
        EXPECT_EQ(Sink.Texts(), std::vector<std::string>{error2001}) << m.what;
    }
    Sink.Clear();
    // One sample fewer than the 10000 the header calls for; writing on would read past the end of
    // the vector.
    EXPECT_EQ(WriteFITS(Sink, path, header, words.data(), words.size() - 1), -1);
    EXPECT_EQ(Sink.Texts(), std::vector<std::string>{error2001});

    {
        Sink.Clear();
        // After the 2880-byte header there is room for 1216 bytes, and the samples need 20000. The
        // block ends the limit's life before the files are checked.
        test::TFileSizeLimit limit(4096); // the disk "fills up" in the middle of the samples
        EXPECT_EQ(WriteFITS(Sink, path, header, words.data(), words.size()), -1);
    }
    EXPECT_EQ(Sink.Texts(), std::vector<std::string>{path + " cannot be saved: File too large."});
    EXPECT_EQ(ReadAll(path), "the old file");
    // No temporary is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.Path()), {}), 1);

    Sink.Clear();
    const std::string lost = Dir.File("no/such/folder.fit");
    EXPECT_EQ(WriteFITS(Sink, lost, header, words.data(), words.size()), -1);
    EXPECT_EQ(Sink.Texts(),
              std::vector<std::string>{lost + " cannot be saved: No such file or directory."});
}

TEST_F(TFitsFiles, HeaderLinesAreCutOrPaddedTo80AndEndAtTheFirstEnd) {
    TFITSHeader header = MakeFITSHeader(16, 1, 1, 1, 0, "");
    header.pop_back(); // no END: one is added
    // Inserted after the five cards from SIMPLE to NAXIS2. With END taken off the header has ten
    // cards, so the END that is added lands at index 10.
    header.insert(header.begin() + 5, std::string(90, 'H'));
    const std::uint16_t word = 9;
    ASSERT_EQ(WriteFITS(Sink, Dir.File("h.fit"), header, &word, 1), 0);
    const std::string bytes = ReadAll(Dir.File("h.fit"));
    EXPECT_EQ(bytes.substr(5 * 80, 80), std::string(80, 'H'));
    EXPECT_EQ(bytes.substr(10 * 80, 80), Line("END"));
    // A single word still takes a full data record after the header record.
    EXPECT_EQ(bytes.size(), 2u * 2880);

    ASSERT_EQ(ReadFITS(Sink, Dir.File("h.fit"), Header, Buffer), 0);
    EXPECT_EQ(Header.size(), 11u);
    EXPECT_EQ(Buffer.Words()[0], 9);
}

namespace {

// Rows stored bottom-up with a gap after each, as a bitmap keeps them.
class TBottomUpRows final : public IFITSRowTarget, public IFITSRowSource {
public:
    bool Prepare(const TFITSLayout& layout) override {
        FLayout = layout;
        // Three spare samples follow each row. For 333 words that is a pitch of 672 bytes with 666
        // in use, so code that took rows to be adjacent would go wrong. The fill of 0xAB shows
        // whether a gap was written to.
        FPitch = (layout.Width + 3) * layout.BytesPerSample();
        FData.assign(FPitch * layout.Height, 0xAB);
        return true;
    }
    // Row 0 is the last one in memory: with 1000 rows it starts at 999 * FPitch. The const
    // overload must agree, since the same rows are then written from.
    void* Row(int y) override { return FData.data() + (FLayout.Height - 1 - y) * FPitch; }
    const void* Row(int y) const override {
        return FData.data() + (FLayout.Height - 1 - y) * FPitch;
    }
    // Kind and size come from the layout given to Prepare, so the object can serve as a source
    // only after it has been read into.
    int BitPix() const override { return FLayout.BitPix; }
    int Width() const override { return FLayout.Width; }
    int Height() const override { return FLayout.Height; }
    const std::vector<std::uint8_t>& Data() const { return FData; }

private:
    TFITSLayout FLayout;
    std::size_t FPitch = 0;
    std::vector<std::uint8_t> FData;
};

} // namespace

// Several blocks of samples, each crossing rows that are not next to each other in memory.
TEST_F(TFitsFiles, RowsAnywhereInMemoryReadAndWriteLikeTheFlatBuffer) {
    for (int bitpix : {16, -32}) {
        const int width = 333, height = 1000;
        std::vector<int> raw(width * height);
        // The product goes up to about 2.6e9, beyond a 32-bit int, hence the LL. Taking it modulo
        // 65536 and subtracting 32768 gives the signed 16-bit range: i = 1 becomes -24849.
        for (int i = 0; i < width * height; ++i)
            raw[i] = static_cast<int>(i * 7919LL % 65536) - 32768;
        auto cards = ImageCards(bitpix, width, height);
        // With BZERO 32768 and no BSCALE the values are whole numbers from 0 to 65535, which
        // floats hold exactly. The float file can therefore be written back without a changed bit.
        cards.push_back(Card("BZERO", "32768"));
        const std::string data = bitpix == 16 ? Big16(raw) : BigFloats({raw.begin(), raw.end()});
        const std::string path = Put(FitsFile(WithEnd(cards), data));
        ASSERT_EQ(ReadFITS(Sink, path, Header, Buffer), 0);

        TBottomUpRows rows;
        TFITSHeader header;
        ASSERT_EQ(ReadFITS(Sink, path, header, rows), 0);
        const std::size_t rowBytes = width * (bitpix == 16 ? 2 : 4);
        for (int y = 0; y < height; ++y) {
            // The flat buffer has its rows top-down and close together, so row y starts at y *
            // rowBytes there.
            ASSERT_EQ(std::memcmp(rows.Row(y), Buffer.Samples.As<std::uint8_t>() + y * rowBytes,
                                  rowBytes),
                      0)
                << y;
            // The gap after each row is left alone.
            ASSERT_EQ(static_cast<const std::uint8_t*>(rows.Row(y))[rowBytes], 0xAB);
        }

        // The object is both a target and a source; the cast passes its source side, which reads
        // rows through the const overload.
        ASSERT_EQ(
            WriteFITS(Sink, Dir.File("rows.fit"), header, static_cast<const IFITSRowSource&>(rows)),
            0);
        ASSERT_EQ(WriteFITS(Sink, Dir.File("flat.fit"), header, Buffer.Samples.Data(),
                            Buffer.Layout.SampleCount()),
                  0);
        EXPECT_EQ(ReadAll(Dir.File("rows.fit")), ReadAll(Dir.File("flat.fit")));
        // Two equal files could share the same mistake, so the samples are checked against the
        // original bytes as well.
        EXPECT_EQ(ReadAll(Dir.File("rows.fit")).substr(2880, data.size()), data);
    }
    EXPECT_TRUE(Sink.Texts().empty());
}
