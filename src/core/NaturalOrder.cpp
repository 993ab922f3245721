#include "NaturalOrder.h"

#include <cstddef>

namespace qv {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// ASCII only: the bytes of other letters compare as they are, which keeps the order the same in
// every locale.
char Folded(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

int Sign(std::ptrdiff_t v) {
    return (v > 0) - (v < 0);
}

// The digit run at s[i], past its leading zeros; i moves to its end and zeros counts them.
std::string_view DigitRun(std::string_view s, std::size_t& i, std::size_t& zeros) {
    const std::size_t start = i;
    while (i < s.size() && s[i] == '0')
        ++i;
    zeros = i - start;
    const std::size_t digits = i;
    while (i < s.size() && IsDigit(s[i]))
        ++i;
    return s.substr(digits, i - digits);
}

// Natural comparison; zeros takes the sign of the first difference in leading zeros, the
// tie-break that CompareNatural leaves out.
int Compare(std::string_view a, std::string_view b, int& zeros) {
    zeros = 0;
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            std::size_t zerosA = 0, zerosB = 0;
            const std::string_view runA = DigitRun(a, i, zerosA), runB = DigitRun(b, j, zerosB);
            // Without leading zeros the longer run is the larger number, whatever its length.
            if (runA.size() != runB.size())
                return Sign(std::ptrdiff_t(runA.size()) - std::ptrdiff_t(runB.size()));
            if (const int c = runA.compare(runB); c != 0) return Sign(c);
            if (zeros == 0) zeros = Sign(std::ptrdiff_t(zerosA) - std::ptrdiff_t(zerosB));
            continue;
        }
        const unsigned char ca = Folded(a[i]), cb = Folded(b[j]);
        if (ca != cb) return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    return Sign(std::ptrdiff_t(a.size() - i) - std::ptrdiff_t(b.size() - j));
}

} // namespace

int CompareNatural(std::string_view a, std::string_view b) {
    int zeros = 0;
    return Compare(a, b, zeros);
}

bool NaturalLess(std::string_view a, std::string_view b) {
    int zeros = 0;
    if (const int c = Compare(a, b, zeros); c != 0) return c < 0;
    if (zeros != 0) return zeros < 0;
    return a < b;
}

} // namespace qv
