// Saving an image whose header holds cards that are not valid FITS, as a reader that keeps every
// card may hand them on: every file written passes the FITS verifier, the samples read back as they
// were in cfitsio's reading and ours, each card mended or dropped leaves one HISTORY note, valid
// cards stay as they were, and saving the result again changes nothing.
#include "core/FITSHistory.h"
#include "core/fimage.h"
#include "support/CfitsioCheck.h"
#include "support/FitsVerify.h"
#include "support/ImageFixtures.h"
#include "support/TempDir.h"

#include <algorithm>
#include <fitsio.h>
#include <gtest/gtest.h>

namespace qv {
namespace {

// Saved cards are 80 characters long, so an expected card must be padded before it can equal one.
std::string Card80(std::string text) {
    text.resize(80, ' ');
    return text;
}

// Goes into each case's header after the cards under test, and must come back unchanged whatever
// was mended or dropped before it.
const std::string KeptCard = Card80("OBSERVER= 'kept as it was'    / a valid card of the reader's");

// The header of a 3 x 2 image of the kind before the case's cards.
std::vector<std::string> MandatoryCards(int bpp) {
    // Any depth but 16 gets the float form. For 16 bits BZERO is 32768 because FITS stores signed
    // words: the sample 65535 is stored as 32767, and 0 as -32768.
    return {test::FITSCard("SIMPLE", "T"), test::FITSCard("BITPIX", bpp == 16 ? "16" : "-32"),
            test::FITSCard("NAXIS", "2"),  test::FITSCard("NAXIS1", "3"),
            test::FITSCard("NAXIS2", "2"), test::FITSCard("BZERO", bpp == 16 ? "32768" : "0"),
            test::FITSCard("BSCALE", "1")};
}

// The rows fill the fields by position, so a row that sets a late field has to give {} for the
// empty ones before it, as the BZERO = NAN row does for Absent to reach Whole.
struct THeaderCase {
    const char* What;
    std::vector<std::string> Cards;        // after the mandatory ones, or the whole header if Whole
    std::vector<std::string> History = {}; // the saved HISTORY entries, the save's notes last
    std::vector<std::string> Written = {}; // cards the saved header holds exactly
    std::vector<std::string> Absent = {};  // keywords the saved header does not hold
    // When true, Cards replaces the mandatory cards instead of following them. The cases with a
    // bad BZERO need this: after the mandatory cards theirs would be a second BZERO, and so a
    // different fault.
    bool Whole = false;
    // The bits per sample for AllocateGrey, which also choose the mandatory cards: 16 for words,
    // 32 for floats.
    int Bpp = 16;
};

const THeaderCase Cases[] = {
    {"a string without its closing quote",
     {"OBJECT  = 'M31"},
     {"OBJECT mended: closing quote added"},
     {Card80("OBJECT  = 'M31'")}},
    {"a keyword in lower case",
     {"exptime =                 10.0 / s"},
     {"EXPTIME mended: keyword in capitals"},
     {Card80("EXPTIME =                 10.0 / s")}},
    {"a lower-case keyword another card holds",
     {"EXPTIME =                 20.0", "exptime =                 10.0"},
     {"exptime dropped: its keyword is there already"},
     {Card80("EXPTIME =                 20.0")}},
    {"a value that is no FITS value",
     {"FOO     = abc"},
     {"FOO dropped: 'abc' is not a FITS value"},
     {},
     {"FOO"}},
    {"bytes above 0x7E in a comment card",
     {"COMMENT caf\xc3\xa9 au lait"},
     {"COMMENT mended: bytes that are not printable ASCII made '?'"},
     {Card80("COMMENT caf?? au lait")}},
    {"a NUL in a comment card",
     {std::string("COMMENT a\0b", 11)},
     {"COMMENT mended: bytes that are not printable ASCII made '?'"},
     {Card80("COMMENT a?b")}},
    {"a string and a name that are not ASCII, in a history entry",
     {"HISTORY calibrate dark=/data/n\xc3\xa4"
      "chte.fits"},
     {"calibrate dark=/data/n??chte.fits",
      "HISTORY mended: bytes that are not printable ASCII made '?'"},
     {Card80("HISTORY calibrate dark=/data/n??chte.fits")}},
    {"BZERO = NAN",
     {test::FITSCard("SIMPLE", "T"), test::FITSCard("BITPIX", "16"), test::FITSCard("NAXIS", "2"),
      test::FITSCard("NAXIS1", "3"), test::FITSCard("NAXIS2", "2"), test::FITSCard("BZERO", "NAN"),
      test::FITSCard("BSCALE", "1")},
     {"BZERO dropped: 'NAN' is not a FITS value"},
     {RealCard("BZERO", 32768), RealCard("BSCALE", 1)},
     {},
     true},
    {"BSCALE = INF",
     {test::FITSCard("SIMPLE", "T"), test::FITSCard("BITPIX", "-32"), test::FITSCard("NAXIS", "2"),
      test::FITSCard("NAXIS1", "3"), test::FITSCard("NAXIS2", "2"),
      test::FITSCard("BSCALE", "INF")},
     {"BSCALE dropped: 'INF' is not a FITS value"},
     {RealCard("BZERO", 0), RealCard("BSCALE", 1)},
     {},
     true,
     32},
    {"BZERO = 'x'",
     {test::FITSCard("SIMPLE", "T"), test::FITSCard("BITPIX", "16"), test::FITSCard("NAXIS", "2"),
      test::FITSCard("NAXIS1", "3"), test::FITSCard("NAXIS2", "2"), "BZERO   = 'x'"},
     {"BZERO dropped: BZERO must be a finite number"},
     {RealCard("BZERO", 32768), RealCard("BSCALE", 1)},
     {},
     true},
    {"a second NAXIS1",
     {test::FITSCard("NAXIS1", "7")},
     {"NAXIS1 dropped: the keyword came twice"},
     {IntegerCard("NAXIS1", 3)}},
    {"no SIMPLE, the mandatory cards out of order, BITPIX in free format",
     {test::FITSCard("NAXIS1", "3"), "BITPIX  = 16 / bits", test::FITSCard("NAXIS2", "2"),
      test::FITSCard("NAXIS", "2"), test::FITSCard("BZERO", "32768"),
      test::FITSCard("BSCALE", "1")},
     {},
     {IntegerCard("BITPIX", 16)},
     {},
     true},
    {"SIMPLE = F",
     {test::FITSCard("SIMPLE", "F"), test::FITSCard("BITPIX", "16"), test::FITSCard("NAXIS", "2"),
      test::FITSCard("NAXIS1", "3"), test::FITSCard("NAXIS2", "2"),
      test::FITSCard("BZERO", "32768"), test::FITSCard("BSCALE", "1")},
     {},
     {LogicalCard("SIMPLE", true)},
     {},
     true},
    {"a third axis of one", {test::FITSCard("NAXIS3", "1")}, {}, {}, {"NAXIS3"}},
    {"a long string that nothing continues",
     {"LONG    = 'abc&'", "COMMENT not a CONTINUE"},
     {"LONG mended: '&' that nothing continued removed"},
     {Card80("LONG    = 'abc '")}},
    {"a CONTINUE that continues nothing",
     {"CONTINUE  'def'"},
     {"CONTINUE dropped: CONTINUE follows no string ending in '&'"},
     {},
     {"CONTINUE"}},
    {"a long string, declared when kept",
     {"LONG    = 'abc&'", "CONTINUE  'def'"},
     {},
     {Card80("LONGSTRN= 'OGIP 1.0'"), Card80("LONG    = 'abc&'"), Card80("CONTINUE  'def'")}},
    {"a bad card inside a long string: its note waits for the string's end",
     {"LONG    = 'abc&'", "FOO     = abc", "CONTINUE  'def'"},
     {"FOO dropped: 'abc' is not a FITS value"},
     {Card80("LONG    = 'abc&'"), Card80("CONTINUE  'def'")}},
    {"checksums of the file read",
     {"CHECKSUM= 'hcHjjc9ghcEghc9g'", "DATASUM = '0'"},
     {"CHECKSUM dropped: it was the sum of the file read",
      "DATASUM dropped: it was the sum of the file read"},
     {},
     {"CHECKSUM", "DATASUM"}},
    {"BLANK in a float image",
     {test::FITSCard("BLANK", "-1")},
     {"BLANK dropped: float samples have no BLANK"},
     {},
     {"BLANK"},
     false,
     32},
    {"keywords of extensions",
     {"XTENSION= 'IMAGE'", test::FITSCard("PCOUNT", "0")},
     {"XTENSION dropped: XTENSION belongs in extensions only",
      "PCOUNT dropped: PCOUNT belongs in extensions only"},
     {},
     {"XTENSION", "PCOUNT"}},
    {"a date in no standard form",
     {"DATE-OBS= '2020/01/02'"},
     {"DATE-OBS dropped: DATE-OBS must be a date such as '2024-05-06T07:08:09'"},
     {},
     {"DATE-OBS"}},
    {"a HIERARCH card in lower case",
     {"HIERARCH eso det gain = 1.5"},
     {"HIERARCH ESO DET GAIN mended: keyword in capitals"},
     {Card80("HIERARCH ESO DET GAIN = 1.5")}},
};

void Fill(TFImage& image) {
    // Both ends of the range and the two values around the BZERO offset: 32767 is stored as -1 and
    // 32768 as 0, so a slip in sign or offset shows at once.
    const std::uint16_t words[] = {0, 1, 32767, 32768, 65535, 1234};
    const float floats[] = {-1.5f, 0, 1e-7f, 3.25f, 1e30f, -2};
    // Goes along the rows of the 3 x 2 image: i = 4 is column 1 of row 1. The image must already
    // be allocated in that size.
    for (int i = 0; i < 6; ++i) {
        if (image.Kind() == TImageKind::Grey16)
            image.SetGrey16(i % 3, i / 3, words[i]);
        else
            image.SetGrey32(i % 3, i / 3, floats[i]);
    }
}

// Lists the samples with x running fastest, which is the order of a FITS file, so the result can
// be compared directly with what cfitsio returns.
std::vector<double> Values(const TFImage& image) {
    std::vector<double> values;
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x)
            values.push_back(image.GetValue(x, y));
    return values;
}

void ReadWithCfitsio(const std::string& name, std::vector<double>& values) {
    // cfitsio writes into this buffer without knowing its size, so it must hold the six samples
    // before the read.
    values.assign(6, 0);
    fitsfile* file = nullptr;
    // FITS pixels are counted from 1, so this is the first sample of the image.
    long first[2] = {1, 1};
    int anyNull = 0;
    // Takes the name as a plain path. The ordinary open call would give brackets and other special
    // characters in it a meaning of their own.
    FITS_OK(fits_open_diskfile(&file, name.c_str(), READONLY, &status_));
    // Reading as TDOUBLE makes cfitsio apply BSCALE and BZERO, so the values are the samples
    // themselves and not the stored words. The null pointer turns off its test for undefined
    // pixels.
    FITS_OK(fits_read_pix(file, TDOUBLE, first, 6, nullptr, values.data(), &anyNull, &status_));
    FITS_OK(fits_close_file(file, &status_));
}

// Compares the full card, so a difference in spacing or comment counts as absent.
bool Holds(const TFITSHeader& header, const std::string& card) {
    return std::find(header.begin(), header.end(), card) != header.end();
}

TEST(FITSSaveHeader, EveryCardWrittenIsValidFITSAndEachMendingIsNoted) {
    test::TTempDir dir;
    for (const THeaderCase& c : Cases) {
        SCOPED_TRACE(c.What);
        // One sink serves the save, the loads and the second save of a case, so the check at the
        // end of the loop covers them all.
        TRecordingSink sink;
        TFImage image(sink);
        ASSERT_EQ(image.AllocateGrey(3, 2, 2835, 2835, c.Bpp), 0);
        Fill(image);
        image.Header = c.Whole ? c.Cards : MandatoryCards(c.Bpp);
        if (!c.Whole) image.Header.insert(image.Header.end(), c.Cards.begin(), c.Cards.end());
        // END has to come last, after the case's cards and the kept one, since it closes the
        // header.
        image.Header.push_back(KeptCard);
        image.Header.push_back(KeywordCard("END"));

        const std::string name = dir.File("saved.fits"), again = dir.File("again.fits");
        ASSERT_EQ(image.SaveFITS(name), 0);
        EXPECT_TRUE(test::PassesFitsVerify(name));
        std::vector<double> theirs;
        ReadWithCfitsio(name, theirs);
        // Exact equality is right here: 16-bit words and floats both convert to double without
        // rounding.
        EXPECT_EQ(theirs, Values(image));

        TFImage loaded(sink);
        ASSERT_EQ(loaded.LoadFromFile(name), 0);
        EXPECT_EQ(Values(loaded), Values(image));
        EXPECT_EQ(loaded.Header, image.Header); // the header kept is the one written
        // Compares number and order as well as text, so a note written twice or in the wrong place
        // fails.
        EXPECT_EQ(HistoryEntries(loaded.Header), c.History);
        for (const std::string& card : c.Written)
            EXPECT_TRUE(Holds(loaded.Header, Card80(card))) << card;
        for (const std::string& keyword : c.Absent)
            EXPECT_FALSE(HasKeyword(sink, loaded.Header, keyword)) << keyword;
        EXPECT_TRUE(Holds(loaded.Header, KeptCard));
        // The full eight columns of the keyword field, blanks included; without them "NAXIS" would
        // also match a NAXIS1 card.
        const char* mandatory[] = {"SIMPLE  ", "BITPIX  ", "NAXIS   ", "NAXIS1  ", "NAXIS2  "};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(loaded.Header[i].substr(0, 8), mandatory[i]);

        // Saves the image that was read back, not the first one. Its cards are already mended, so
        // a second save that found anything to mend would add a note and change the header.
        ASSERT_EQ(loaded.SaveFITS(again), 0);
        TFITSHeader againHeader;
        ASSERT_GT(ReadFITSHeader(sink, again, againHeader), 0);
        EXPECT_EQ(againHeader, loaded.Header);
        // Byte for byte, which covers the samples and the block filling beyond the header compared
        // above.
        EXPECT_TRUE(test::ReadAll(again) == test::ReadAll(name)) << "the same file again";
        // Mending is recorded in HISTORY alone: even the cases that drop cards send no message to
        // the sink.
        EXPECT_TRUE(sink.Texts().empty());
    }
}

// The notes stand where their cards stood, so the entry of the command applied last is still
// last and Undo can take it back after a save.
TEST(FITSSaveHeader, NotesLeaveTheLastHistoryEntryLast) {
    test::TTempDir dir;
    TRecordingSink sink;
    TFImage image(sink);
    ASSERT_EQ(image.AllocateGrey(3, 2, 2835, 2835, 16), 0);
    Fill(image);
    image.Header = MandatoryCards(16);
    // Stands before the entry added below, and the save puts its note in this same place. A note
    // appended at the end would come after the gamma entry.
    image.Header.push_back("OBJECT  = 'M31");
    image.Header.push_back(KeywordCard("END"));
    AddHistoryEntry(image, "gamma gamma=0.8");
    ASSERT_EQ(image.SaveFITS(dir.File("a.fits")), 0);
    // Removal takes back an entry only when it is the last one, so this succeeds only if the note
    // was placed ahead of it. What remains is the note alone.
    RemoveHistoryEntry(image, "gamma gamma=0.8");
    EXPECT_EQ(HistoryEntries(image.Header),
              std::vector<std::string>{"OBJECT mended: closing quote added"});
}

} // namespace
} // namespace qv
