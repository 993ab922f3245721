/*
 * Checks FITS headers card by card and reports the first broken rule as a sentence fragment, an
 * empty string meaning that none was found. UnitFault runs the checks on one header and fills a
 * TUnitShape on the way. Walk goes through a file unit by unit, computes from that shape where the
 * next header starts, and hands the shape to a callback. A shape is complete only once UnitFault
 * has come back empty, so no size may be computed from it earlier.
 */
#include "FITSCheck.h"

#include <fitsio.h>

#include <algorithm>
#include <cmath>
#include <sys/stat.h>

namespace qv {

namespace {

// 128 bits hold the product of two 64-bit sizes, so DataBytes can look for overflow after
// multiplying. The __extension__ mark keeps pedantic builds from warning about the non-standard
// type.
__extension__ typedef unsigned __int128 TWide;

constexpr int MaxAxes = 999;
constexpr int MaxUnits = 1000;                      // cfitsio's own limit
constexpr int MaxCompressedAxes = MAX_COMPRESS_DIM; // the tile decompressor's fixed arrays

// What the walk needs of a unit besides its faults.
struct TUnitShape {
    int BitPix = 0;
    int NAxis = 0;
    std::vector<std::int64_t> Axes;
    std::int64_t PCount = 0;
    // The default of 1 matters: a primary header may lack GCOUNT, and DataBytes multiplies by this
    // value.
    std::int64_t GCount = 1;
    bool Groups = false;
    // Stays 0 unless the header has ZIMAGE = T.
    int CompressedAxes = 0;
};

// Past the end it gives a shared empty card, so checks by position work on a header that is too
// short, or empty, without testing its size first.
const std::string& CardAt(const TFITSHeader& header, std::size_t i) {
    static const std::string none;
    return i < header.size() ? header[i] : none;
}

// Bytes from 0x80 up fail whether char is signed or not: they are either negative, so below 0x20,
// or above 0x7e.
bool Printable(const std::string& card) {
    return std::all_of(card.begin(), card.end(), [](char c) { return c >= 0x20 && c <= 0x7e; });
}

// The card at i is the keyword with an integer value of at least "low".
bool IntegerAt(const TFITSHeader& header, std::size_t i, const std::string& keyword,
               std::int64_t low, std::int64_t high, std::int64_t& value) {
    const std::string& card = CardAt(header, i);
    return CardKeyword(card) == keyword && CardInteger(card, value) && value >= low &&
           value <= high;
}

const std::string* FindCard(const TFITSHeader& header, const std::string& keyword) {
    for (const std::string& card : header)
        if (CardKeyword(card) == keyword) return &card;
    return nullptr;
}

bool IsBitPix(std::int64_t b) {
    return b == 8 || b == 16 || b == 32 || b == 64 || b == -32 || b == -64;
}

std::string AxisName(int axis) {
    return "NAXIS" + std::to_string(axis);
}

// SIMPLE or XTENSION, BITPIX, NAXIS and NAXISn, in that order.
std::string MandatoryFault(const TFITSHeader& header, bool primary, TUnitShape& shape) {
    // An empty header is caught here too, since CardAt then supplies an empty card.
    const std::string& first = CardAt(header, 0);
    bool simple = false;
    if (primary && !(CardLogical(first, simple) && simple))
        return "its header does not begin with SIMPLE = T";
    if (!primary && CardKeyword(first) != "XTENSION") return "it does not begin with XTENSION";
    std::int64_t value = 0;
    if (!IntegerAt(header, 1, "BITPIX", -64, 64, value) || !IsBitPix(value))
        return "its BITPIX is missing, out of place or not 8, 16, 32, 64, -32 or -64";
    shape.BitPix = static_cast<int>(value);
    if (!IntegerAt(header, 2, "NAXIS", 0, MaxAxes, value))
        return "its NAXIS is missing, out of place or not a whole number from 0 to 999";
    shape.NAxis = static_cast<int>(value);
    // Axis n must stand at index 2 + n: with NAXIS = 2, NAXIS1 is at index 3 and NAXIS2 at index
    // 4. A length of 0 is accepted.
    for (int axis = 1; axis <= shape.NAxis; ++axis) {
        if (!IntegerAt(header, 2 + static_cast<std::size_t>(axis), AxisName(axis), 0, INT64_MAX,
                       value))
            return "its " + AxisName(axis) +
                   " is missing, out of place or not a whole number of at least 0";
        shape.Axes.push_back(value);
    }
    return "";
}

// An optional card that must hold a finite number when present.
std::string FiniteFault(const TFITSHeader& header, const std::string& keyword) {
    // Looks at every card of the keyword, not just the first, so a good card cannot hide a bad
    // duplicate. A header without the keyword passes.
    for (const std::string& card : header) {
        long double value = 0;
        if (CardKeyword(card) == keyword && !(CardReal(card, value) && std::isfinite(value)))
            return "its " + keyword + " is not a finite number";
    }
    return "";
}

// An optional integer card; "low" is the least it may hold.
// Every card of the keyword holds a whole number from low to high: a keyword may stand twice, and
// cfitsio reads whichever it meets first from where its last search stopped. False too when
// "required" and there is none. "value" is the last one.
bool Integers(const TFITSHeader& header, const std::string& keyword, std::int64_t low,
              std::int64_t high, bool required, std::int64_t& value) {
    bool found = false;
    for (const std::string& card : header) {
        std::int64_t v = 0;
        if (CardKeyword(card) != keyword) continue;
        if (!CardInteger(card, v) || v < low || v > high) return false;
        value = v;
        found = true;
    }
    return found || !required;
}

// When the keyword is absent there is no fault and "value" is left as it was, which is how PCount
// keeps its default of 0 and GCount its default of 1.
std::string IntegerFault(const TFITSHeader& header, const std::string& keyword, std::int64_t low,
                         std::int64_t& value) {
    if (!Integers(header, keyword, low, INT64_MAX, false, value))
        return "its " + keyword + " is not a whole number of at least " + std::to_string(low);
    return "";
}

// A tile-compressed image, which cfitsio decompresses from the table's own cards.
std::string CompressedFault(const TFITSHeader& header, TUnitShape& shape) {
    // One ZIMAGE card that is true is enough, even if another says F.
    const bool compressed = std::any_of(header.begin(), header.end(), [](const std::string& card) {
        bool flag = false;
        return CardKeyword(card) == "ZIMAGE" && CardLogical(card, flag) && flag;
    });
    if (!compressed) return "";
    std::int64_t value = 0;
    if (!Integers(header, "ZBITPIX", -64, 64, true, value) || !IsBitPix(value))
        return "its compressed image's ZBITPIX is missing or not 8, 16, 32, 64, -32 or -64";
    if (!Integers(header, "ZNAXIS", 1, MaxCompressedAxes, true, value))
        return "its compressed image's ZNAXIS is missing or not a whole number from 1 to " +
               std::to_string(MaxCompressedAxes);
    shape.CompressedAxes = static_cast<int>(value);
    for (int axis = 1; axis <= shape.CompressedAxes; ++axis) {
        const std::string n = std::to_string(axis);
        if (!Integers(header, "ZNAXIS" + n, 1, INT64_MAX, true, value))
            return "its compressed image's ZNAXIS" + n + " is missing or not a positive number";
        // Unlike ZNAXISn, the tile size may be left out; only one that is present has to be
        // positive.
        if (!Integers(header, "ZTILE" + n, 1, INT64_MAX, false, value))
            return "its compressed image's ZTILE" + n + " is not a positive whole number";
    }
    return "";
}

std::string UnitFault(const TFITSHeader& header, bool primary, TUnitShape& shape) {
    // Comes before the test for printable characters, so that a file of some other kind is called
    // not a FITS file instead of being faulted for one odd character.
    if (primary && CardKeyword(CardAt(header, 0)) != "SIMPLE") return "it is not a FITS file";
    for (std::size_t i = 0; i < header.size(); ++i)
        if (!Printable(header[i]))
            return "card " + std::to_string(i + 1) +
                   " of its header holds a character that is not printable ASCII";
    // Each later check runs only while "fault" is still empty, so the first one found is the one
    // reported.
    std::string fault = MandatoryFault(header, primary, shape);
    if (fault.empty()) fault = FiniteFault(header, "BZERO");
    if (fault.empty()) fault = FiniteFault(header, "BSCALE");
    if (fault.empty()) fault = IntegerFault(header, "PCOUNT", 0, shape.PCount);
    if (fault.empty()) fault = IntegerFault(header, "GCOUNT", 1, shape.GCount);
    if (fault.empty() && !primary) fault = CompressedFault(header, shape);
    if (const std::string* groups = FindCard(header, "GROUPS")) CardLogical(*groups, shape.Groups);
    // IntegerFault lets an absent card pass, so for extensions the presence of both is tested
    // separately.
    if (fault.empty() && !primary && (!FindCard(header, "PCOUNT") || !FindCard(header, "GCOUNT")))
        fault = "it has no PCOUNT or GCOUNT";
    return fault;
}

// Bytes of the unit's data before padding; more than any file can hold comes back as the
// largest value, which ends the walk.
std::uint64_t DataBytes(const TUnitShape& shape) {
    // Without axes there is no data, whatever PCOUNT says. The return also keeps Axes[0] below
    // from being read in an empty vector.
    if (shape.NAxis == 0) return 0;
    TWide elements = 1;
    // Random groups give NAXIS1 = 0 and count their elements from the second axis.
    const std::size_t first = shape.Groups && shape.Axes[0] == 0 ? 1 : 0;
    // "elements" is below 2^64 before each step and an axis below 2^63, so the product always fits
    // in 128 bits and the shift shows whether it has outgrown 64. An axis of length 0 ends the
    // loop with no elements.
    for (std::size_t i = first; i < shape.Axes.size() && elements != 0; ++i) {
        elements *= static_cast<std::uint64_t>(shape.Axes[i]);
        if (elements >> 64) return UINT64_MAX;
    }
    // PCOUNT is added per group before multiplying. Random groups with BITPIX -32, axes 0 and 3,
    // PCOUNT 5 and GCOUNT 10 take 4 x 10 x (3 + 5) = 320 bytes.
    const TWide bytes = static_cast<TWide>(std::abs(shape.BitPix) / 8) *
                        static_cast<std::uint64_t>(shape.GCount) *
                        (elements + static_cast<std::uint64_t>(shape.PCount));
    return bytes >> 64 ? UINT64_MAX : static_cast<std::uint64_t>(bytes);
}

// Units count from 0, the primary, so unit 1 is named "extension 1".
std::string Named(int unit, const std::string& fault) {
    return unit == 0 ? fault : "extension " + std::to_string(unit) + ": " + fault;
}

// Calls "visit" with each unit's header and shape in turn; the first fault ends the walk.
template <class TVisit> std::string Walk(const std::string& name, TVisit visit) {
    struct stat st;
    if (stat(name.c_str(), &st) != 0) return "";
    const auto size = static_cast<std::uint64_t>(st.st_size);
    std::uint64_t offset = 0;
    for (int unit = 0; unit < MaxUnits && offset < size; ++unit) {
        TFITSHeader header;
        TSilentSink quiet;
        const int cards = ReadFITSHeaderAt(quiet, name, offset, header);
        // After the primary, anything but an XTENSION header ends the walk without a fault. The
        // count is tested first because header[0] needs at least one card.
        if (unit > 0 && (cards <= 0 || CardKeyword(header[0]) != "XTENSION")) break;
        TUnitShape shape;
        if (std::string fault = UnitFault(header, unit == 0, shape); !fault.empty())
            return Named(unit, fault);
        // back() is valid here: a header that passed UnitFault has at least its first three
        // mandatory cards.
        if (CardKeyword(header.back()) != "END") return Named(unit, "its header has no END card");
        visit(shape);
        const std::uint64_t headerBytes =
            FITSRecordsBytes(static_cast<std::uint64_t>(cards) * FITSCardBytes);
        const std::uint64_t dataBytes = FITSRecordsBytes(DataBytes(shape));
        // Data said to run past the end of the file ends the walk without a fault. The first test
        // bounds dataBytes before it enters the sum, and the loop condition keeps size - offset
        // from wrapping.
        if (dataBytes > size || headerBytes + dataBytes > size - offset) break;
        offset += headerBytes + dataBytes;
    }
    return "";
}

} // namespace

std::string FITSHeaderFault(const TFITSHeader& header, bool primary) {
    TUnitShape shape;
    return UnitFault(header, primary, shape);
}

std::string FITSFileFault(const std::string& name) {
    return Walk(name, [](const TUnitShape&) {});
}

// A fault in a later unit discards the counts gathered from the units before it, and the result is
// 0.
int FITSMostAxes(const std::string& name) {
    int most = 0;
    const std::string fault = Walk(name, [&most](const TUnitShape& shape) {
        most = std::max({most, shape.NAxis, shape.CompressedAxes});
    });
    return fault.empty() ? most : 0;
}

TFITSHeader WithoutUnitAxes(const TFITSHeader& header) {
    // The NAxis test must come before the any_of, as begin() + 2 needs at least two axes. A 100 x
    // 80 x 1 image goes on to be cut to a plane, a 100 x 80 x 3 one is returned as it is.
    TUnitShape shape;
    if (!MandatoryFault(header, true, shape).empty() || shape.NAxis <= 2 ||
        std::any_of(shape.Axes.begin() + 2, shape.Axes.end(),
                    [](std::int64_t n) { return n != 1; }))
        return header;
    TFITSHeader plane;
    for (const std::string& card : header) {
        const std::string keyword = CardKeyword(card);
        // NAXIS itself is kept because its length is exactly 5. The digits are checked before
        // std::stoi, which would throw on a suffix that is not a number.
        const bool extraAxis = keyword.size() > 5 && keyword.compare(0, 5, "NAXIS") == 0 &&
                               keyword.find_first_not_of("0123456789", 5) == std::string::npos &&
                               std::stoi(keyword.substr(5)) > 2;
        if (!extraAxis) plane.push_back(card);
    }
    SetIntKeyword(plane, "NAXIS", 2);
    return plane;
}

} // namespace qv
