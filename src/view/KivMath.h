#pragma once
// The arithmetic of the program's own controls (TKivSpin, TKivTrackBar), kept apart from the
// widgets so it can be checked without a window. Texts are UTF-8; the decimal separator is the
// user's, passed in by the caller.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace qv {

// Raised by TKivSpin when a default value outside its limits is set.
class EInvalidDefault : public std::invalid_argument {
public:
    EInvalidDefault() : std::invalid_argument("Invalid default value.") {}
};

// Equal limits mean "not limited". NaN becomes the low bound.
long double SpinClamp(long double x, long double minValue, long double maxValue);

// The text of a number as the user types it: optional sign, digits, the decimal separator, an
// optional exponent; blanks around it are allowed. Nothing for anything else.
std::optional<long double> ParseSpinFloat(const std::string& text, const std::string& decimalSep);
// An optionally signed whole number that fits 32 bits; nothing otherwise.
std::optional<std::int32_t> ParseSpinInt(const std::string& text);

// Formats value with a pattern of "0" (digit always shown), "#" (digit shown when significant)
// and "." (the decimal separator); characters before the first and after the last of these are
// copied as they are. The value is taken to 15 significant digits, then rounded half away from
// zero to the pattern's decimals. A result that shows only zeros carries no minus sign.
std::string FormatSpinFloat(const std::string& pattern, long double value,
                            const std::string& decimalSep);

// Whether a typed character may go into a spin: control characters other than Enter, "+", "-",
// digits and, for floating-point spins, the decimal separator.
bool IsSpinChar(char32_t c, bool isFloat, char32_t decimalSep);

// Auto-repeat of the spin buttons: the first step after this many milliseconds, each following
// one 15 ms sooner, never sooner than 20 ms.
constexpr int SpinRepeatStart = 250;
int NextRepeatInterval(int interval);

// Track bar geometry. Thumbs live in a strip from x = 10 to x = width - 10; offsets count from 10.
// The offset of value p, rounded; nothing when the range is empty (min = max).
std::optional<int> TrackThumbOffset(int width, double min, double max, double p);
// The value under mouse x (limited to the strip); the step per pixel is taken in single precision.
double TrackValueAt(int x, int width, double min, double max);
// Which thumb a drag that starts at (unlimited) mouse x picks up: 1, 2 or 0 for none. Thumb 1
// wins where both are in reach.
int TrackThumbAt(int x, int offset1, int offset2);

} // namespace qv
