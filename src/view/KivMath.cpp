/*
 * Does the number work of the spin edit and the track bar as plain functions that keep no state
 * between calls. Typed text is checked character by character and respelled before the C library
 * converts it. In the other direction a value becomes a list of decimal digits, is rounded on
 * those digits and is then laid out by a pattern. The track functions convert between values and
 * pixels, and both directions must use the same strip of width - 20 pixels.
 */
#include "KivMath.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

namespace qv {

long double SpinClamp(long double x, long double minValue, long double maxValue) {
    if (minValue == maxValue) return x;
    // The test is negated because every comparison with NaN is false: NaN ends here, whereas x <
    // minValue would let it through.
    if (!(x >= minValue)) return minValue;
    if (x > maxValue) return maxValue;
    return x;
}

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string Trimmed(const std::string& text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

// Copies the digits from text[i] on into out; the number of digits copied.
int TakeDigits(const std::string& text, std::size_t& i, std::string& out) {
    int count = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i, ++count)
        out += text[i];
    return count;
}

// Takes one sign at most and leaves i alone when there is none. A second sign is left for the
// digit scan, which finds no digits, so "--5" is refused.
void TakeSign(const std::string& text, std::size_t& i, std::string& out) {
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) out += text[i++];
}

} // namespace

// Walks the text once with i while building the respelled copy. With "," as separator, " -1,5e3 "
// is trimmed, copied as "-1.5e3" and returned as -1500.
std::optional<long double> ParseSpinFloat(const std::string& text, const std::string& decimalSep) {
    const std::string s = Trimmed(text);
    std::string plain; // the same number spelled for strtold in the C locale
    std::size_t i = 0;
    TakeSign(s, i, plain);
    int digits = TakeDigits(s, i, plain);
    if (!decimalSep.empty() && s.compare(i, decimalSep.size(), decimalSep) == 0) {
        i += decimalSep.size();
        plain += '.';
        digits += TakeDigits(s, i, plain);
    }
    // Digits on one side of the separator are enough: ".5" and "5." pass, a lone "." or sign does
    // not.
    if (digits == 0) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        plain += 'e';
        ++i;
        TakeSign(s, i, plain);
        if (TakeDigits(s, i, plain) == 0) return std::nullopt;
    }
    // Anything left over refuses the whole text, so "12abc" and "1 2" give nothing rather than 12
    // or 1.
    if (i != s.size()) return std::nullopt;
    return std::strtold(plain.c_str(), nullptr);
}

std::optional<std::int32_t> ParseSpinInt(const std::string& text) {
    const std::string s = Trimmed(text);
    std::string plain;
    std::size_t i = 0;
    TakeSign(s, i, plain);
    if (TakeDigits(s, i, plain) == 0 || i != s.size()) return std::nullopt;
    // strtoll sets errno on overflow but does not clear it on success, so an ERANGE left by an
    // earlier call would refuse a good number.
    errno = 0;
    const long long v = std::strtoll(plain.c_str(), nullptr, 10);
    if (errno == ERANGE || v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(v);
}

namespace {

constexpr int SignificantDigits = 15;

// A pattern split into what FormatSpinFloat needs.
struct TFloatPattern {
    std::string Prefix, Suffix;
    int MinIntDigits = 0; // placeholders from the first "0" before the point
    int Decimals = 0;     // placeholders after the point
    int MinDecimals = 0;  // up to the last "0" after the point
};

bool IsPlaceholder(char c) {
    return c == '0' || c == '#' || c == '.';
}

// "0.0##" gives MinIntDigits 1, Decimals 3 and MinDecimals 1; "#00" gives MinIntDigits 2, because
// counting starts at the first "0".
TFloatPattern ParsePattern(const std::string& pattern) {
    TFloatPattern p;
    const auto first = std::find_if(pattern.begin(), pattern.end(), IsPlaceholder);
    // base() of the reverse search points one past the last placeholder, so [first, last) is the
    // number part. Other characters inside it are neither counted nor copied.
    const auto last = std::find_if(pattern.rbegin(), pattern.rend(), IsPlaceholder).base();
    // Without a placeholder the whole pattern stands before the number, which is rounded to a
    // whole one: "abc" with 12 gives "abc12".
    if (first == pattern.end()) {
        p.Prefix = pattern;
        return p;
    }
    p.Prefix.assign(pattern.begin(), first);
    p.Suffix.assign(last, pattern.end());
    bool afterPoint = false;
    bool zeroSeen = false;
    for (auto c = first; c != last; ++c) {
        if (*c == '.') {
            afterPoint = true;
        } else if (*c == '0' || *c == '#') {
            if (afterPoint) {
                ++p.Decimals;
                if (*c == '0') p.MinDecimals = p.Decimals;
            } else {
                zeroSeen = zeroSeen || *c == '0';
                if (zeroSeen) ++p.MinIntDigits;
            }
        }
    }
    return p;
}

// |value| as decimal digits with the position of the point: value = 0.d0d1... x 10^point.
struct TDecimal {
    std::vector<int> Digits;
    int Point = 0;
};

// 123.45 prints as "1.23450000000000e+02", which gives the digits 1 2 3 4 5 and ten zeros, with
// Point 3. Zero has no digits and Point 0.
TDecimal ToDecimal(long double magnitude) {
    TDecimal d;
    if (magnitude == 0) return d;
    char text[64];
    std::snprintf(text, sizeof text, "%.*Le", SignificantDigits - 1, magnitude);
    const char* c = text;
    for (; *c && *c != 'e'; ++c)
        if (IsDigit(*c)) d.Digits.push_back(*c - '0');
    // The printed point stands after the first digit and ours before it, hence one more than the
    // exponent.
    d.Point = std::atoi(c + 1) + 1;
    return d;
}

// Keeps the digits down to the given number of decimals, rounding half away from zero.
void RoundTo(TDecimal& d, int decimals) {
    // The number of leading digits that survive. For 9.96 to one decimal, Point is 1 and keep is
    // 2; the 6 rounds up, both nines turn to 0, a 1 goes in front and Point becomes 2, which reads
    // 10.0.
    const int keep = d.Point + decimals;
    if (keep >= static_cast<int>(d.Digits.size())) return;
    // keep is negative when the value is far below the last decimal, as for 0.004 to one decimal
    // (Point -2, keep -1); it then rounds to no digits. With keep 0 the first digit still decides:
    // 0.06 becomes 0.1.
    const bool up = keep >= 0 && d.Digits[keep] >= 5;
    d.Digits.resize(std::max(keep, 0));
    if (!up) return;
    int i = keep - 1;
    for (; i >= 0 && d.Digits[i] == 9; --i)
        d.Digits[i] = 0;
    if (i >= 0) {
        ++d.Digits[i];
    } else {
        d.Digits.insert(d.Digits.begin(), 1);
        ++d.Point;
    }
}

// Positions outside the list read as 0. This supplies the zeros after the point when Point is
// negative, as in 0.05, and those behind the last stored digit.
int DigitAt(const TDecimal& d, int index) {
    return index >= 0 && index < static_cast<int>(d.Digits.size()) ? d.Digits[index] : 0;
}

} // namespace

std::string FormatSpinFloat(const std::string& pattern, long double value,
                            const std::string& decimalSep) {
    // NaN and infinity have no decimal digits for ToDecimal to read, so they leave before the
    // pattern is used.
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    const TFloatPattern p = ParsePattern(pattern);
    TDecimal d = ToDecimal(std::fabs(value));
    RoundTo(d, p.Decimals);

    std::string whole;
    for (int i = 0; i < d.Point; ++i) {
        const int digit = DigitAt(d, i);
        if (!whole.empty() || digit != 0) whole += static_cast<char>('0' + digit);
    }
    if (static_cast<int>(whole.size()) < p.MinIntDigits)
        whole.insert(0, p.MinIntDigits - whole.size(), '0');
    std::string fraction;
    for (int i = 0; i < p.Decimals; ++i)
        fraction += static_cast<char>('0' + DigitAt(d, d.Point + i));
    // Drops only the zeros that "#" made optional: 1.5 with "0.0#" is first "1.50", then "1.5".
    while (static_cast<int>(fraction.size()) > p.MinDecimals && fraction.back() == '0')
        fraction.pop_back();

    // Looks at the digits after rounding, so -0.04 with "0.0" shows "0.0" without a sign. A minus
    // that is shown goes before the prefix.
    const bool zero = std::all_of(d.Digits.begin(), d.Digits.end(), [](int v) { return v == 0; });
    std::string text = value < 0 && !zero ? "-" : "";
    text += p.Prefix + whole;
    if (!fraction.empty()) text += decimalSep + fraction;
    return text + p.Suffix;
}

bool IsSpinChar(char32_t c, bool isFloat, char32_t decimalSep) {
    if (c < 0x20 || c == 0x7f) return c != '\r';
    if (c == '+' || c == '-' || (c >= '0' && c <= '9')) return true;
    return isFloat && c == decimalSep;
}

// The waits run 250, 235 and so on down to 25, then stay at 20.
int NextRepeatInterval(int interval) {
    return std::max(interval - 15, 20);
}

// With width 220 and range 0 to 100, the value 25 lies at offset 200 * 25 / 100 = 50. An empty
// range would divide by zero.
std::optional<int> TrackThumbOffset(int width, double min, double max, double p) {
    if (min == max) return std::nullopt;
    // One formula for every range: it agrees with the special cases of a zero or positive
    // minimum and of a range symmetric about zero, and keeps an asymmetric negative range under
    // the mouse as TrackValueAt reads it.
    return static_cast<int>(std::nearbyint((width - 20) * (p - min) / (max - min)));
}

// The inverse of TrackThumbOffset: with width 220 and range 0 to 100, x = 60 is 50 pixels into the
// strip at 0.5 per pixel, which gives 25.
double TrackValueAt(int x, int width, double min, double max) {
    if (x < 10)
        x = 10;
    else if (x > width - 10)
        x = width - 10;
    const float r = static_cast<float>((max - min) / (width - 20));
    return min + (x - 10) * static_cast<double>(r);
}

// Both bounds are exclusive, so an offset of 50 catches x from 35 to 65. With the second thumb at
// 60, x = 65 still takes thumb 1 and x = 66 takes thumb 2.
int TrackThumbAt(int x, int offset1, int offset2) {
    if (x > offset1 - 16 && x < offset1 + 16) return 1;
    if (x > offset2 - 16 && x < offset2 + 16) return 2;
    return 0;
}

} // namespace qv
