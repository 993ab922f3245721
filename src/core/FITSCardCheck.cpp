/*
 * Judges one FITS header card by its text and names a fault in a short phrase, an empty string
 * meaning the card is valid. FITSCardFault brings the card to 80 columns, tests its bytes and its
 * keyword field, then hands CONTINUE, HIERARCH and the remaining cards to separate checks. Those
 * share ParseValue, which tells the value from the comment after it; a keyword with a known type
 * then has the value's type checked as well. The other public functions find the value and its
 * quotes by the same rules. No state is kept between calls, so the caller must pass in whether the
 * card before, as OpensLongString reads it, lets a CONTINUE follow.
 */
#include "FITSCardCheck.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

namespace qv {

namespace {

constexpr std::size_t CardColumns = 80;
constexpr std::size_t KeywordColumns = 8;
constexpr std::size_t ValueColumn = 10; // column 11, counted from 0
// Long enough to recognise a bad value, short enough for the one HISTORY card that reports it.
constexpr std::size_t QuotedTokenLimit = 16;

// Bytes above 0x7F fail whether char is signed or not: they are either negative or greater than
// 0x7E.
bool IsPrintable(char c) {
    return c >= 0x20 && c <= 0x7E;
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsUpper(char c) {
    return c >= 'A' && c <= 'Z';
}
bool IsLower(char c) {
    return c >= 'a' && c <= 'z';
}
bool IsKeywordCharacter(char c) {
    return IsUpper(c) || IsDigit(c) || c == '-' || c == '_';
}

std::string_view TrimmedRight(std::string_view text) {
    const std::size_t last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

// Gives text.size() when nothing but blanks is left, so a caller must compare the result with the
// size before reading there.
std::size_t SkipBlanks(std::string_view text, std::size_t at) {
    while (at < text.size() && text[at] == ' ')
        ++at;
    return at;
}

// ---- keywords -------------------------------------------------------------------------------

const std::string LowerCaseFault = "the keyword has lower-case letters";

// Faults of a keyword's name, the 8 columns or a HIERARCH token.
std::string NameFault(std::string_view name) {
    // Lower case is remembered rather than returned at once, so that a worse character later in
    // the name wins: "Exp.Time" is reported for its point, "Exptime" for its lower case.
    bool lower = false;
    for (char c : name) {
        if (IsLower(c))
            lower = true;
        else if (!IsKeywordCharacter(c))
            return "the keyword has characters other than A-Z, 0-9, '-' and '_'";
    }
    return lower ? LowerCaseFault : "";
}

std::string KeywordFault(std::string_view field) {
    const std::string_view name = TrimmedRight(field);
    // A blank keyword is valid. Leaving here also keeps front() off an empty view.
    if (name.empty()) return "";
    if (name.front() == ' ') return "the keyword is not left-justified";
    if (name.find(' ') != std::string_view::npos) return "the keyword has a blank inside it";
    return NameFault(name);
}

// ---- values ---------------------------------------------------------------------------------

enum class TKind { Undefined, Logical, Integer, Real, Complex, String };

// Text is a view into the card that was parsed, so that card must outlive the value. Kind may be
// set although Fault is not empty, so test Fault first. Undefined without a fault is a valid empty
// value.
struct TValue {
    TKind Kind = TKind::Undefined;
    std::string_view Text; // a string's characters between its quotes, as written
    std::string Fault;
};

std::size_t SignEnd(std::string_view t) {
    return !t.empty() && (t[0] == '+' || t[0] == '-') ? 1 : 0;
}

std::size_t DigitsEnd(std::string_view t, std::size_t at) {
    while (at < t.size() && IsDigit(t[at]))
        ++at;
    return at;
}

// A sign alone fails, because start then equals the size. The number's magnitude is not looked at.
bool IsInteger(std::string_view t) {
    const std::size_t start = SignEnd(t);
    return start < t.size() && DigitsEnd(t, start) == t.size();
}

// Digits with a point or an exponent (E or D, upper case), at least one digit before it.
bool IsReal(std::string_view t) {
    // Traced with "1.5E+3": the digits end at 1, the fraction ends at 3, the exponent's sign moves
    // "at" to 5 and its digits end at 6, the size of the text.
    std::size_t at = SignEnd(t);
    const std::size_t start = at;
    at = DigitsEnd(t, at);
    std::size_t digits = at - start;
    const bool point = at < t.size() && t[at] == '.';
    if (point) {
        const std::size_t fraction = at + 1;
        at = DigitsEnd(t, fraction);
        digits += at - fraction;
    }
    // Digits on either side of the point will do, so "5." and ".5" pass, while "." and "E5" stop
    // here.
    if (digits == 0) return false;
    const bool exponent = at < t.size() && (t[at] == 'E' || t[at] == 'D');
    if (exponent) {
        at += 1 + SignEnd(t.substr(at + 1));
        const std::size_t expStart = at;
        at = DigitsEnd(t, at);
        if (at == expStart) return false;
    }
    // Requiring a point or an exponent keeps plain integers out, so IsInteger and IsReal do not
    // both accept one token.
    return at == t.size() && (point || exponent);
}

bool IsNumber(std::string_view t) {
    return IsInteger(t) || IsReal(t);
}

// "(re, im)" from an opening parenthesis; the end is just after the closing one.
std::string ComplexFault(std::string_view text, std::size_t at, std::size_t& end) {
    // Expects text[at] to be the opening parenthesis. "end" is written just when a closing one is
    // found.
    const std::size_t close = text.find(')', at);
    if (close == std::string_view::npos) return "the complex value has no closing ')'";
    end = close + 1;
    const std::string_view inside = text.substr(at + 1, close - at - 1);
    const std::size_t comma = inside.find(',');
    auto part = [](std::string_view p) {
        const std::size_t first = p.find_first_not_of(' ');
        return first == std::string_view::npos ? std::string_view() : TrimmedRight(p.substr(first));
    };
    // The comma must be tested first: with npos the second substr would start at 0 and read the
    // wrong text. A second comma ends up inside the second part, which is then no number, so
    // "(1,2,3)" is refused.
    if (comma == std::string_view::npos || !IsNumber(part(inside.substr(0, comma))) ||
        !IsNumber(part(inside.substr(comma + 1))))
        return "the complex value is not two numbers";
    return "";
}

std::string Quoted(std::string_view token) {
    return "'" + std::string(token.substr(0, QuotedTokenLimit)) +
           (token.size() > QuotedTokenLimit ? "...'" : "'");
}

// The closing quote of the string that opens at "start"; quotes inside it are doubled.
std::size_t StringEnd(std::string_view text, std::size_t start) {
    // In 'It''s' the quotes at 3 and 4 are a pair and are stepped over together, and the one at 6
    // closes the string. For '' the quote at 1 closes it at once, as no third quote follows.
    for (std::size_t at = start + 1; at < text.size(); ++at) {
        if (text[at] != '\'') continue;
        if (at + 1 < text.size() && text[at + 1] == '\'') {
            ++at;
            continue;
        }
        return at;
    }
    return std::string_view::npos;
}

// The value in "text" (from the value's column to the card's end) and its fault, if any.
TValue ParseValue(std::string_view text) {
    TValue value;
    const std::size_t start = SkipBlanks(text, 0);
    std::size_t end = start;
    // A card with nothing but blanks or a comment here has an undefined value, which is no fault
    // in itself.
    if (start == text.size() || text[start] == '/') return value;
    if (text[start] == '\'') {
        value.Kind = TKind::String;
        end = StringEnd(text, start);
        if (end == std::string_view::npos) {
            value.Fault = "the string has no closing quote";
            return value;
        }
        // Doubled quotes stay doubled in Text; nothing here turns them into single ones.
        value.Text = text.substr(start + 1, end - start - 1);
        ++end;
    } else if (text[start] == '(') {
        value.Kind = TKind::Complex;
        value.Fault = ComplexFault(text, start, end);
        if (!value.Fault.empty()) return value;
    } else {
        // A '/' ends the token even without a blank before it, so "T/flag" reads as the logical T
        // with a comment. With neither character found, the token runs to the end of the text.
        end = std::min(text.find_first_of(" /", start), text.size());
        const std::string_view token = text.substr(start, end - start);
        if (token == "T" || token == "F")
            value.Kind = TKind::Logical;
        else if (IsInteger(token))
            value.Kind = TKind::Integer;
        else if (IsReal(token))
            value.Kind = TKind::Real;
        else {
            value.Fault = Quoted(token) + " is not a FITS value";
            return value;
        }
        value.Text = token;
    }
    // By now "end" is just past the value in all three branches. In "12 34" the value is 12, and
    // the 3 found here is a fault because no '/' comes before it.
    const std::size_t after = SkipBlanks(text, end);
    if (after < text.size() && text[after] != '/')
        value.Fault = "text follows the value without a '/' before it";
    return value;
}

// ---- keywords with a type -------------------------------------------------------------------

enum class TType { Logical, Integer, Real, String, Date };

struct TTyped {
    std::string_view Pattern; // '#' a number of 1-3 digits, a final '?' an optional letter
    TType Type;
};

// The standard's reserved keywords of a primary header and of world coordinates. Every keyword
// starting with DATE is a date besides: verifiers read them all as dates.
constexpr std::array<TTyped, 54> TypedKeywords = {{
    {"SIMPLE", TType::Logical},   {"EXTEND", TType::Logical},   {"BLOCKED", TType::Logical},
    {"INHERIT", TType::Logical},  {"BITPIX", TType::Integer},   {"NAXIS", TType::Integer},
    {"NAXIS#", TType::Integer},   {"BLANK", TType::Integer},    {"EXTVER", TType::Integer},
    {"EXTLEVEL", TType::Integer}, {"WCSAXES?", TType::Integer}, {"BZERO", TType::Real},
    {"BSCALE", TType::Real},      {"DATAMIN", TType::Real},     {"DATAMAX", TType::Real},
    {"EQUINOX?", TType::Real},    {"EPOCH", TType::Real},       {"MJD-OBS", TType::Real},
    {"MJD-AVG", TType::Real},     {"MJD-BEG", TType::Real},     {"MJD-END", TType::Real},
    {"CRPIX#?", TType::Real},     {"CRVAL#?", TType::Real},     {"CDELT#?", TType::Real},
    {"CROTA#", TType::Real},      {"CRDER#?", TType::Real},     {"CSYER#?", TType::Real},
    {"PC#_#?", TType::Real},      {"CD#_#?", TType::Real},      {"PV#_#?", TType::Real},
    {"LONPOLE?", TType::Real},    {"LATPOLE?", TType::Real},    {"RESTFRQ?", TType::Real},
    {"RESTWAV?", TType::Real},    {"OBSGEO-X", TType::Real},    {"OBSGEO-Y", TType::Real},
    {"OBSGEO-Z", TType::Real},    {"OBJECT", TType::String},    {"TELESCOP", TType::String},
    {"INSTRUME", TType::String},  {"OBSERVER", TType::String},  {"AUTHOR", TType::String},
    {"REFERENC", TType::String},  {"ORIGIN", TType::String},    {"BUNIT", TType::String},
    {"EXTNAME", TType::String},   {"CTYPE#?", TType::String},   {"CUNIT#?", TType::String},
    {"CNAME#?", TType::String},   {"PS#_#?", TType::String},    {"RADESYS?", TType::String},
    {"SPECSYS?", TType::String},  {"WCSNAME?", TType::String},  {"TIMESYS", TType::String},
}};

// Walks pattern and keyword together, with k as the place reached in the keyword. "CD1_2A" fits
// "CD#_#?": each '#' takes a whole run of digits and the '?' takes the A. A run of more than three
// digits fails.
bool MatchesPattern(std::string_view keyword, std::string_view pattern) {
    std::size_t k = 0;
    for (char p : pattern) {
        if (p == '#') {
            const std::size_t digits = DigitsEnd(keyword, k) - k;
            if (digits == 0 || digits > 3) return false;
            k += digits;
        } else if (p == '?') {
            if (k < keyword.size() && IsUpper(keyword[k])) ++k;
        } else if (k >= keyword.size() || keyword[k++] != p) {
            return false;
        }
    }
    // Characters left over mean no match, so "NAXIS1" does not fit the pattern "NAXIS" and goes on
    // to "NAXIS#".
    return k == keyword.size();
}

std::optional<TType> TypeOf(std::string_view keyword) {
    // Tested before the table, which holds no DATE pattern. DATAMIN and DATAMAX do not share this
    // prefix and are found below as reals.
    if (keyword.starts_with("DATE")) return TType::Date;
    for (const TTyped& typed : TypedKeywords)
        if (MatchesPattern(keyword, typed.Pattern)) return typed.Type;
    return std::nullopt;
}

// Out of a double's range counts as not finite: no reader holds it.
bool IsFinite(std::string_view number, double& value) {
    // from_chars takes neither a leading '+' nor a D exponent, so both are rewritten first:
    // "+1.5D3" becomes "1.5E3" and gives 1500.
    std::string text(number.substr(number.starts_with('+') ? 1 : 0));
    std::replace(text.begin(), text.end(), 'D', 'E');
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

int Digits(std::string_view text, std::size_t at, std::size_t count) {
    // Too short a text gives -1, as a character that is no digit does. Real results are not
    // negative, so -1 cannot be mistaken for one.
    if (at + count > text.size()) return -1;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (!IsDigit(text[i])) return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

bool IsDay(int year, int month, int day) {
    static constexpr std::array<int, 12> Days = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before it is used as an index. February has 29 days in the table, and
    // the last line of the function takes the 29th back in common years: 1900 is one, 2000 is not.
    if (month < 1 || month > 12 || day < 1 || day > Days[month - 1]) return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month != 2 || day <= 28 || leap;
}

// YYYY-MM-DD, optionally Thh:mm:ss with a fraction of a second, or the old DD/MM/YY (19YY).
bool IsDate(std::string_view text) {
    // Blanks before the closing quote do not count, so a date padded to a fixed width is still a
    // date.
    text = TrimmedRight(text);
    if (text.size() == 8 && text[2] == '/' && text[5] == '/')
        return IsDay(1900 + Digits(text, 6, 2), Digits(text, 3, 2), Digits(text, 0, 2));
    if (text.size() < 10 || text[4] != '-' || text[7] != '-' ||
        !IsDay(Digits(text, 0, 4), Digits(text, 5, 2), Digits(text, 8, 2)))
        return false;
    if (text.size() == 10) return true;
    if (text.size() < 19 || text[10] != 'T' || text[13] != ':' || text[16] != ':') return false;
    const int hour = Digits(text, 11, 2), minute = Digits(text, 14, 2),
              second = Digits(text, 17, 2);
    // Digits gives -1 for a bad field, which the tests against 0 catch. Second 60 is let through
    // for leap seconds, as in 23:59:60.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 60)
        return false;
    // Something other than a '.' after the seconds, such as a zone letter Z, is refused.
    return text.size() == 19 || (text[19] == '.' && DigitsEnd(text, 20) == text.size());
}

// Expects a value without a fault of its own. An undefined value fits none of the types, so OBJECT
// with nothing after its "= " is faulted too.
std::string TypeFault(std::string_view keyword, TType type, const TValue& value) {
    const std::string name(keyword);
    switch (type) {
    case TType::Logical:
        return value.Kind == TKind::Logical ? "" : name + " must be T or F";
    case TType::Integer:
        return value.Kind == TKind::Integer ? "" : name + " must be an integer";
    case TType::Real: {
        double number = 0;
        // An integer is accepted where a real is wanted, so BZERO may be written as 32768. The
        // kind is tested first because IsFinite expects the text of a number.
        if ((value.Kind != TKind::Integer && value.Kind != TKind::Real) ||
            !IsFinite(value.Text, number))
            return name + " must be a finite number";
        return keyword == "BSCALE" && number == 0 ? "BSCALE must not be 0" : "";
    }
    case TType::String:
        return value.Kind == TKind::String ? "" : name + " must be a string";
    case TType::Date:
        return value.Kind == TKind::String && IsDate(value.Text)
                   ? ""
                   : name + " must be a date such as '2024-05-06T07:08:09'";
    }
    return "";
}

// ---- cards ----------------------------------------------------------------------------------

std::string_view KeywordOf(std::string_view card) {
    // The result is a view into the card, so the card must outlive it.
    return TrimmedRight(card.substr(0, KeywordColumns));
}

bool HasValueIndicator(std::string_view card) {
    // substr throws when the card is shorter than 8 characters, so cards must have been through
    // FITSCardColumns. Both characters count: "BITPIX  =16" has no value indicator.
    return card.substr(KeywordColumns, 2) == "= ";
}

bool IsHierarch(std::string_view card) {
    // "HIERARCH= 5" has its '=' in column 9 and a blank after it, so it is an ordinary value card
    // with that keyword.
    return KeywordOf(card) == "HIERARCH" && !HasValueIndicator(card);
}

std::string HierarchFault(std::string_view card) {
    const std::size_t equals = card.find('=', KeywordColumns);
    if (equals == std::string_view::npos) return "a HIERARCH card has no '='";
    std::string_view names = card.substr(KeywordColumns, equals - KeywordColumns);
    bool any = false;
    std::string fault;
    // Steps through the blank-separated names: " ESO DET ID " before the '=' gives ESO, DET and
    // ID, each checked on its own. SkipBlanks passes over runs of blanks, so no empty name reaches
    // NameFault.
    for (std::size_t at = SkipBlanks(names, 0); at < names.size(); at = SkipBlanks(names, at)) {
        const std::size_t end = std::min(names.find(' ', at), names.size());
        any = true;
        const std::string nameFault = NameFault(names.substr(at, end - at));
        // A character no repair mends outweighs lower-case letters.
        if (!nameFault.empty() && (fault.empty() || fault == LowerCaseFault)) fault = nameFault;
        at = end;
    }
    if (!any) return "a HIERARCH card names no keyword";
    // The value is read directly after the '=', with no blank required, and is looked at just when
    // the names are in order.
    return fault.empty() ? ParseValue(card.substr(equals + 1)).Fault : fault;
}

std::string ContinueFault(std::string_view card, bool continues) {
    if (card.substr(KeywordColumns, 2) != "  ") return "CONTINUE has text in columns 9-10";
    const TValue value = ParseValue(card.substr(ValueColumn));
    if (!value.Fault.empty()) return value.Fault;
    if (value.Kind != TKind::String) return "CONTINUE holds no string";
    // Tested last, so a fault in the card's own text is reported ahead of its place in the header.
    return continues ? "" : "CONTINUE follows no string ending in '&'";
}

// Keywords of extensions and of random groups, which the header of a primary image may not hold.
bool IsForeign(std::string_view keyword) {
    return keyword == "XTENSION" || keyword == "PCOUNT" || keyword == "GCOUNT" ||
           MatchesPattern(keyword, "PSCAL#") || MatchesPattern(keyword, "PZERO#") ||
           MatchesPattern(keyword, "PTYPE#");
}

std::string ValueCardFault(std::string_view card) {
    const std::string_view keyword = KeywordOf(card);
    // Comes before the value is looked at, so these keywords are refused with or without "= ".
    if (IsForeign(keyword)) return std::string(keyword) + " belongs in extensions only";
    const std::optional<TType> type = TypeOf(keyword);
    // Without "= " a keyword of no known type is commentary and may hold any text; one with a type
    // needs its value.
    if (!HasValueIndicator(card))
        return type ? std::string(keyword) + " has no '= ' before its value" : "";
    const TValue value = ParseValue(card.substr(ValueColumn));
    if (!value.Fault.empty()) return value.Fault;
    return type ? TypeFault(keyword, *type, value) : "";
}

} // namespace

std::string FITSCardColumns(std::string_view card) {
    std::string columns(card.substr(0, CardColumns));
    // Cards already 80 long pass unchanged, so the public functions can call each other with a
    // card that has been through here.
    columns.resize(CardColumns, ' ');
    return columns;
}

std::string FITSCardFault(std::string_view raw, bool continues) {
    const std::string card = FITSCardColumns(raw);
    // Runs before the keyword is looked at, so a bad byte in the keyword is reported as a bad
    // byte.
    if (!std::all_of(card.begin(), card.end(), IsPrintable))
        return "the card holds bytes that are not printable ASCII";
    if (std::string fault = KeywordFault(card.substr(0, KeywordColumns)); !fault.empty())
        return fault;
    const std::string_view keyword = KeywordOf(card);
    // Has to return before the value checks: "COMMENT = see below" has "= " in columns 9-10 and
    // would otherwise be parsed as a value and refused.
    if (keyword.empty() || keyword == "COMMENT" || keyword == "HISTORY") return "";
    if (keyword == "END")
        return TrimmedRight(card).size() > keyword.size() ? "text follows END" : "";
    if (keyword == "CONTINUE") return ContinueFault(card, continues);
    // Has to come before ValueCardFault, which would take a card without "= " and of no known type
    // as commentary and accept it unread.
    if (IsHierarch(card)) return HierarchFault(card);
    return ValueCardFault(card);
}

std::size_t FITSValueStart(std::string_view raw) {
    const std::string card = FITSCardColumns(raw);
    const std::string_view keyword = KeywordOf(card);
    // A CONTINUE card has its string in the same column as a value card, though it has no "= ".
    if (keyword == "CONTINUE" || HasValueIndicator(card)) return ValueColumn;
    if (IsHierarch(card)) {
        const std::size_t equals = card.find('=', KeywordColumns);
        return equals == std::string::npos ? std::string::npos : equals + 1;
    }
    return std::string::npos;
}

std::size_t FITSStringEnd(std::string_view raw) {
    const std::string card = FITSCardColumns(raw);
    const std::size_t start = FITSValueStart(card);
    if (start == std::string::npos) return std::string::npos;
    // When a HIERARCH card's '=' is in column 80, start is already 80. SkipBlanks then returns 80
    // and the size test below keeps card[quote] from being read.
    const std::size_t quote = SkipBlanks(card, start);
    return quote < card.size() && card[quote] == '\'' ? StringEnd(card, quote) : std::string::npos;
}

bool OpensLongString(std::string_view raw) {
    const std::string card = FITSCardColumns(raw);
    const std::size_t start = FITSValueStart(card);
    // A HIERARCH string does not open a long string, even if it ends in '&'. CONTINUE cards are
    // let through, so a chain can run over many cards.
    if (start == std::string::npos || IsHierarch(card)) return false;
    const TValue value = ParseValue(std::string_view(card).substr(start));
    // Blanks after the '&' are ignored, so 'abc&  ' opens a long string too. A string without its
    // closing quote has a fault and does not.
    return value.Fault.empty() && value.Kind == TKind::String &&
           TrimmedRight(value.Text).ends_with('&');
}

} // namespace qv
