// Headers that break the standard's rules are refused before any reader trusts them, with a
// reason that names what is wrong; sound headers of unusual shape pass.
#include "core/FITSCheck.h"
#include "core/fimage.h"
#include "support/ImageFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

using TCards = std::vector<std::string>;

// The cases below address these cards by position: 0 SIMPLE, 1 BITPIX, 2 NAXIS, 3 NAXIS1, 4
// NAXIS2. Inserting or moving one would make them alter the wrong card. There is no END yet, so
// that further cards can still be appended.
TCards Plane(const std::string& bitpix = "16") {
    return {FITSCard("SIMPLE", "T"), FITSCard("BITPIX", bitpix), FITSCard("NAXIS", "2"),
            FITSCard("NAXIS1", "3"), FITSCard("NAXIS2", "2")};
}

// The cards are taken by value, so the caller's list stays as it was. Added to Plane(), the card
// becomes the sixth, which is the number the faults about unprintable characters quote.
TCards With(TCards cards, const std::string& card) {
    cards.push_back(card);
    return cards;
}

// Counts from 0. A position past the last card makes at() throw, so a wrong index stops the test
// instead of writing outside the list.
TCards Replaced(TCards cards, std::size_t at, const std::string& card) {
    cards.at(at) = card;
    return cards;
}

// A header of NAXIS axes: 3 x 2 and then the given lengths.
TCards Axes(const std::vector<int>& beyond, const std::string& bitpix = "16") {
    // NAXIS is derived from the list, so count and cards agree: ten further lengths give NAXIS =
    // 12 and the cards NAXIS3 to NAXIS12.
    TCards cards{FITSCard("SIMPLE", "T"), FITSCard("BITPIX", bitpix),
                 FITSCard("NAXIS", std::to_string(2 + beyond.size())), FITSCard("NAXIS1", "3"),
                 FITSCard("NAXIS2", "2")};
    for (std::size_t i = 0; i < beyond.size(); ++i)
        cards.push_back(FITSCard("NAXIS" + std::to_string(i + 3), std::to_string(beyond[i])));
    return cards;
}

// Fills with blanks to the 80 columns of a card; longer text would be cut there.
std::string Padded(std::string text) {
    text.resize(80, ' ');
    return text;
}

// An empty primary unit and a tile-compressed image behind it, with the ZTILE2 cards given.
void WriteCompressed(const std::string& name, const std::vector<std::string>& tile2) {
    // NAXIS = 0 means that this unit has no data, so the extension's header starts in the very
    // next block.
    TCards primary{FITSCard("SIMPLE", "T"), FITSCard("BITPIX", "8"), FITSCard("NAXIS", "0"),
                   FITSCard("EXTEND", "T")};
    TCards table{FITSCard("XTENSION", "'BINTABLE'"),
                 FITSCard("BITPIX", "8"),
                 FITSCard("NAXIS", "2"),
                 FITSCard("NAXIS1", "8"),
                 FITSCard("NAXIS2", "1"),
                 FITSCard("PCOUNT", "0"),
                 FITSCard("GCOUNT", "1"),
                 FITSCard("TFIELDS", "1"),
                 FITSCard("ZIMAGE", "T"),
                 FITSCard("ZBITPIX", "16"),
                 FITSCard("ZNAXIS", "2"),
                 FITSCard("ZNAXIS1", "4"),
                 FITSCard("ZNAXIS2", "4"),
                 FITSCard("ZTILE1", "4")};
    // Each entry becomes another card of the same keyword. Two entries thus give a header with
    // ZTILE2 twice, where a check that stops at the first one would miss the second.
    for (const std::string& tile : tile2)
        table.push_back(FITSCard("ZTILE2", tile));
    std::vector<std::uint8_t> bytes;
    for (const TCards* unit : {&primary, &table}) {
        for (const std::string& card : *unit)
            bytes.insert(bytes.end(), card.begin(), card.end());
        const std::string end = Padded("END");
        bytes.insert(bytes.end(), end.begin(), end.end());
        // Rounds up to whole FITS blocks of 2880 bytes, filled with blanks as headers require. The
        // primary's five cards take 400 bytes and grow to 2880; the table's header then starts on
        // a block boundary and is rounded up in the same way.
        bytes.resize((bytes.size() + 2879) / 2880 * 2880, ' ');
    }
    // The table's single row of 8 bytes needs one data block, and data is filled with zeros, not
    // blanks.
    bytes.resize(bytes.size() + 2880, 0);
    WriteAll(name, std::string(bytes.begin(), bytes.end()));
}

} // namespace

TEST(FITSCheck, HeadersThatBreakTheRulesAreNamedAndSoundOnesPass) {
    const struct {
        const char* what;
        TCards cards;
        // The complete text, compared for equality; empty for a sound header.
        std::string fault;
    } cases[] = {
        {"a plain plane", Plane(), ""},
        {"free-format values and comments", With(Plane(), Padded("BZERO   =  32768.0 / offset")),
         ""},
        {"no SIMPLE", Replaced(Plane(), 0, FITSCard("EXTEND", "T")), "it is not a FITS file"},
        {"SIMPLE = F", Replaced(Plane(), 0, FITSCard("SIMPLE", "F")),
         "its header does not begin with SIMPLE = T"},
        {"BITPIX 12", Replaced(Plane(), 1, FITSCard("BITPIX", "12")),
         "its BITPIX is missing, out of place or not 8, 16, 32, 64, -32 or -64"},
        {"NAXIS before BITPIX", TCards{Plane()[0], Plane()[2], Plane()[1], Plane()[3], Plane()[4]},
         "its BITPIX is missing, out of place or not 8, 16, 32, 64, -32 or -64"},
        {"NAXIS 1000", Replaced(Plane(), 2, FITSCard("NAXIS", "1000")),
         "its NAXIS is missing, out of place or not a whole number from 0 to 999"},
        {"NAXIS 3 without NAXIS3", Replaced(Plane(), 2, FITSCard("NAXIS", "3")),
         "its NAXIS3 is missing, out of place or not a whole number of at least 0"},
        {"NAXIS1 not a number", Replaced(Plane(), 3, FITSCard("NAXIS1", "'x'")),
         "its NAXIS1 is missing, out of place or not a whole number of at least 0"},
        {"BZERO = 'x'", With(Plane(), FITSCard("BZERO", "'x'")),
         "its BZERO is not a finite number"},
        {"BZERO = NAN", With(Plane(), FITSCard("BZERO", "NAN")),
         "its BZERO is not a finite number"},
        {"BSCALE = INF", With(Plane(), FITSCard("BSCALE", "INF")),
         "its BSCALE is not a finite number"},
        {"a byte above 126", With(Plane(), Padded("COMMENT caf\xc3\xa9")),
         "card 6 of its header holds a character that is not printable ASCII"},
        {"a NUL", With(Plane(), Padded(std::string("COMMENT a\0b", 11))),
         "card 6 of its header holds a character that is not printable ASCII"},
    };
    // END is added here for all the cases, because the helpers leave their headers open.
    for (const auto& c : cases)
        EXPECT_EQ(FITSHeaderFault(With(c.cards, Padded("END")), true), c.fault) << c.what;
}

// A file of many axes is still one plane when every axis beyond the second has length 1: it
// opens, whatever reads its samples (ours for 16-bit words, cfitsio for bytes), and what it keeps
// describes a plane, so that saving it makes a sound file.
TEST(FITSCheck, AxesOfLengthOneBeyondThePlaneOpenAsAPlane) {
    TTempDir dir;
    for (const char* bitpix : {"16", "8"}) {
        // The same six samples in either width, so the checks below hold for both: one byte each
        // for BITPIX 8, two bytes, high byte first, for 16.
        const std::vector<std::uint8_t> data = std::string(bitpix) == "8"
                                                   ? std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}
                                                   : BigEndian16({1, 2, 3, 4, 5, 6});
        // 3 is an ordinary count of axes, 20 and 200 lie beyond the nine that the next test names
        // as a limit, and 999 is the largest NAXIS the header check accepts.
        for (int axes : {3, 20, 200, 999}) {
            SCOPED_TRACE(std::to_string(axes) + " axes, BITPIX " + bitpix);
            const std::string name = dir.File("axes" + std::to_string(axes) + ".fits");
            // Lengths of 1 leave the product of the axes at 3 x 2, so six samples are the right
            // amount of data however many axes are declared.
            WriteFITSFile(
                name, Axes(std::vector<int>(static_cast<std::size_t>(axes - 2), 1), bitpix), data);
            TRecordingSink sink;
            TFImage image(sink);
            ASSERT_GE(image.LoadFromFile(name), 0) << ::testing::PrintToString(sink.Texts());
            EXPECT_EQ(image.Width, 3);
            EXPECT_EQ(image.Height, 2);
            // The last pixel, sample 1 * 3 + 2 = 5 counted from 0, shows that the whole plane was
            // read from the right offset.
            EXPECT_EQ(image.GetValue(2, 1), 6.0);
            TSilentSink quiet;
            EXPECT_EQ(GetIntKeyword(quiet, image.Header, "NAXIS"), 2);
            EXPECT_FALSE(HasKeyword(quiet, image.Header, "NAXIS3"));
            EXPECT_EQ(FITSHeaderFault(image.Header, true), "");
        }
    }
}

// cfitsio holds the axes of the images it reads in fixed arrays, and its tile decompressor
// divides by the tile sizes: neither is handed a file that would break it.
TEST(FITSCheck, WhatCfitsioCannotTakeIsRefusedBeforeItSeesTheFile) {
    TTempDir dir;
    // The files are written below by index, so the order of these rows must match the three write
    // calls.
    const struct {
        const char* what;
        std::string name;
        std::string reason;
    } cases[] = {
        {"a cube of 16-bit planes beyond nine axes", dir.File("cube12.fits"),
         "its image has 12 axes; beyond 9 only a plane (further axes of length 1) in the primary "
         "unit is read"},
        {"a tile length of 0", dir.File("tile0.fits"),
         "extension 1: its compressed image's ZTILE2 is not a positive whole number"},
        {"a second tile length of 0", dir.File("tile40.fits"),
         "extension 1: its compressed image's ZTILE2 is not a positive whole number"},
    };
    std::vector<int> cube(10, 1);
    // One length of 2 among the ones makes this a real cube and no plane. It holds 3 x 2 x 2 = 12
    // samples of two bytes, hence the 24 bytes of data.
    cube.back() = 2;
    WriteFITSFile(cases[0].name, Axes(cube), std::vector<std::uint8_t>(24));
    WriteCompressed(cases[1].name, {"0"});
    WriteCompressed(cases[2].name, {"4", "0"});
    for (const auto& c : cases) {
        TRecordingSink sink;
        TFImage image(sink);
        EXPECT_LT(image.LoadFromFile(c.name), 0) << c.what;
        // Comparing the whole list also proves that the refusal is reported once, with no second
        // message from a reader that was tried afterwards.
        EXPECT_EQ(sink.Texts(),
                  std::vector<std::string>{c.name + " cannot be opened: " + c.reason + "."})
            << c.what;
        EXPECT_EQ(image.Kind(), TImageKind::Empty) << c.what;
    }
}
