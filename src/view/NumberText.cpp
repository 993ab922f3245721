/*
 * Formats a double in fixed notation through a stack buffer.
 */
#include "NumberText.h"

#include <charconv>

namespace qv {

std::string FixedText(double value, int decimals) {
    // The largest double has 309 integer digits; with sign and point, 89 decimals still fit.
    char text[400];
    const auto end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    return std::string(text, end.ptr);
}

} // namespace qv
