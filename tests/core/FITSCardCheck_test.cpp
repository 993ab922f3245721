// The card checker: cards of every valid form pass, and the FITS verifier takes each of them in a
// file; each kind of fault is caught and named.
#include "core/FITSCardCheck.h"
#include "support/FitsVerify.h"
#include "support/ImageFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// One row of either table below. Card and Continues go to FITSCardFault as its two arguments.
// Continues has a default, so only the rows about CONTINUE need to set it.
struct TCardCase {
    // A std::string keeps its own length, so a card with a NUL in the middle stays whole. Built
    // from a plain literal it would stop at the NUL, which is why that row gives the length 11.
    std::string Card;
    std::string Fault;      // empty: valid; otherwise a part of the fault's text
    bool Continues = false; // the card before it holds a string ending in '&'
};

// Several rows sit just inside a limit whose other side is in FaultyCards: second 60 passes while
// hour 24 fails, and 29 February passes in 2000 but not in 1900, a century year not divisible by
// 400. The CONTINUE row needs its third field, since the same card with nothing to continue is a
// fault.
const TCardCase ValidCards[] = {
    {"EXPTIME =                120.5 / seconds", ""},
    {"FOO     = 'it''s a test' / a doubled quote", ""},
    {"FOO     = ''", ""},
    {"FOO     = T", ""},
    {"FOO     = +.5E-3", ""},
    {"FOO     = -5.", ""},
    {"FOO     = 1.5D+3", ""},
    {"FOO     = 007", ""},
    {"FOO     = ( 1.0 , -2 )", ""},
    {"FOO     = 'a/b' / the slash is in the string", ""},
    {"FOO     =                      / undefined", ""},
    {"FOO      no value indicator, so any text", ""},
    {"COMMENT   'anything = / ~ goes", ""},
    {"HISTORY dark subtracted", ""},
    {"        text under a blank keyword", ""},
    {"A-B_9   =                    1", ""},
    {"HIERARCH ESO DET CHIP NAME = 'CCD-1' / chip", ""},
    {"HIERARCH ESO TEL FOCU= -1.5", ""},
    {"DATE    = '1999-12-31'", ""},
    {"DATE-OBS= '2021-03-04T05:06:07.123'", ""},
    {"DATE-END= '2016-12-31T23:59:60'", ""},
    {"DATE-BEG= '2000-02-29'", ""},
    {"DATE-OBS= '31/12/99'", ""},
    {"BZERO   =                32768", ""},
    {"BSCALE  =             2.5E-300", ""},
    {"CRPIX1A =                 12.5", ""},
    {"PC1_2   =                    0", ""},
    {"CTYPE2  = 'DEC--TAN'", ""},
    {"EQUINOX =                 2000", ""},
    {"CONTINUE  'and the rest' / of a long string", "", true},
};

// Fault must not be empty here: the test looks for it inside the returned text, and an empty
// string is found in any text, so such a row would pass even for a card judged valid. 1E9999 has
// the form of a number but is too large for a double, so it gets the fault about finite numbers
// and not the one about FITS values.
const TCardCase FaultyCards[] = {
    {"exptime =                 10.0", "lower-case"},
    {" FOO    =                    1", "left-justified"},
    {"FOO.BAR =                    1", "other than A-Z"},
    {"FO O    =                    1", "blank inside"},
    {"OBJECT  = 'M31", "no closing quote"},
    {"OBJECT  = 'ends in a doubled quote''", "no closing quote"},
    {"FOO     = abc", "'abc' is not a FITS value"},
    {"FOO     = t", "not a FITS value"},
    {"FOO     = 1.0e5", "not a FITS value"},
    {"FOO     = 1E", "not a FITS value"},
    {"FOO     = .", "not a FITS value"},
    {"FOO     = 'it's'", "without a '/'"},
    {"FOO     = 1 2", "without a '/'"},
    {"FOO     = (1, 2", "no closing ')'"},
    {"FOO     = (1 2)", "two numbers"},
    {"COMMENT caf\xe9", "not printable ASCII"},
    {std::string("COMMENT a\0b", 11), "not printable ASCII"},
    {"BZERO   =                  NAN", "not a FITS value"},
    {"BSCALE  =                  INF", "not a FITS value"},
    {"BZERO   = 'x'", "BZERO must be a finite number"},
    {"BZERO   =               1E9999", "BZERO must be a finite number"},
    {"BSCALE  =                  0.0", "BSCALE must not be 0"},
    {"BZERO            32768", "BZERO has no '= '"},
    {"DATE-OBS='2021-03-04T05:06:07'", "DATE-OBS has no '= '"},
    {"OBJECT  =                    1", "OBJECT must be a string"},
    {"SIMPLE  =                    1", "SIMPLE must be T or F"},
    {"NAXIS1  =                  4.0", "NAXIS1 must be an integer"},
    {"CRVAL2A = 'x'", "CRVAL2A must be a finite number"},
    {"DATE-OBS= '2020/01/02'", "must be a date"},
    {"DATE-OBS= '2020-02-30'", "must be a date"},
    {"DATE-OBS= '1900-02-29'", "must be a date"},
    {"DATE-OBS= '2020-01-02T03:04'", "must be a date"},
    {"DATE-OBS= '2020-01-02T24:00:00'", "must be a date"},
    {"DATEFOO = 'today'", "must be a date"},
    {"XTENSION= 'IMAGE'", "extensions only"},
    {"PCOUNT  =                    0", "extensions only"},
    {"PSCAL1  =                  1.0", "extensions only"},
    {"HIERARCH eso det = 1", "lower-case"},
    {"HIERARCH ESO.DET = 1", "other than A-Z"},
    {"HIERARCH ESO DET 1", "no '='"},
    {"HIERARCH ESO DET = abc", "not a FITS value"},
    {"END     =                    1", "text follows END"},
    {"CONTINUE  'orphan'", "follows no string ending in '&'"},
    {"CONTINUE= 'x'", "columns 9-10", true},
    {"CONTINUE  123", "no string", true},
};

TEST(FITSCardCheck, EachFaultIsCaughtAndNamed) {
    for (const TCardCase& c : FaultyCards) {
        SCOPED_TRACE(c.Card);
        // Only a part of the text has to match, so the wording around it may change without
        // touching the table.
        EXPECT_NE(FITSCardFault(c.Card, c.Continues).find(c.Fault), std::string::npos)
            << FITSCardFault(c.Card, c.Continues);
    }
}

// Judged as written: the 80 columns, so text past them does not count and a string whose
// closing quote falls past them is not closed.
TEST(FITSCardCheck, ACardIsJudgedByTheEightyColumnsTheFileGets) {
    // 8 characters and 72 more fill the card exactly, which puts the control character added below
    // in column 81.
    const std::string eighty = "COMMENT " + std::string(72, 'x');
    EXPECT_EQ(FITSCardFault(eighty + "\x01 cut off", false), "");
    // The opening quote is character 11 and the 68 letters end at column 79. A closing quote added
    // next takes column 80 and counts; one more letter pushes it to column 81, where it is cut
    // off.
    const std::string text = "OBJECT  = '" + std::string(68, 'y');
    EXPECT_EQ(FITSCardFault(text + "'", false), "");
    EXPECT_EQ(FITSCardFault(text + "y'", false), "the string has no closing quote");
}

// Every valid card passes the checker, and the verifier takes it too, in a file of its own.
TEST(FITSCardCheck, ValidCardsPassAndTheVerifierAgrees) {
    test::TTempDir dir;
    for (const TCardCase& c : ValidCards) {
        SCOPED_TRACE(c.Card);
        EXPECT_EQ(FITSCardFault(c.Card, c.Continues), "");
        // The smallest header for the two 16-bit samples written below: 2 x 1 pixels, 4 bytes of
        // data. A change to an axis here needs the same change in the data.
        std::vector<std::string> cards = {
            test::FITSCard("SIMPLE", "T"), test::FITSCard("BITPIX", "16"),
            test::FITSCard("NAXIS", "2"),  test::FITSCard("NAXIS1", "2"),
            test::FITSCard("NAXIS2", "1"),
        };
        // A CONTINUE card is valid only straight after a string ending in '&', so the file gets
        // such a string just before the card under test, with the LONGSTRN declaration ahead of
        // it.
        if (c.Continues) {
            cards.push_back("LONGSTRN= 'OGIP 1.0'");
            cards.push_back("LONG    = 'a string going on&'");
        }
        cards.push_back(c.Card);
        // Has to follow the last push_back, so that the card under test and the two long-string
        // cards are brought to file form along with the mandatory five.
        for (std::string& card : cards)
            card = FITSCardColumns(card);
        const std::string name = dir.File("card.fits");
        test::WriteFITSFile(name, cards, test::BigEndian16({1, 2}));
        EXPECT_TRUE(test::PassesFitsVerify(name, {"has a null value"}));
    }
}

TEST(FITSCardCheck, ALongStringOpensWhenItsLastCharacterIsAnAmpersand) {
    // The '&' counts only as the last character of a closed string that is the card's value.
    // Blanks before the closing quote are not significant in FITS, so 'abc&   ' still opens; an
    // '&' in the comment after the slash does not, nor does quoted text in a COMMENT card, which
    // has no value.
    const struct {
        const char* Card;
        bool Opens;
    } cases[] = {
        {"LONG    = 'abc&'", true},
        {"LONG    = 'abc&   ' / blanks after it count for nothing", true},
        {"CONTINUE  'more&'", true},
        {"LONG    = 'a&b'", false},
        {"LONG    = 'abc' / &", false},
        {"LONG    = 'abc&", false}, // not closed: no string at all
        {"COMMENT   'abc&'", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OpensLongString(c.Card), c.Opens) << c.Card;
}

} // namespace
} // namespace qv
