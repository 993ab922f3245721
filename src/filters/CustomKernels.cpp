/*
 * Turns a kernel into colon-separated text and back, using the locale-independent to_chars and
 * from_chars.
 */
#include "CustomKernels.h"

#include <charconv>
#include <string_view>
#include <system_error>

namespace qv {

std::string KernelText(const TKernel& kernel) {
    std::string text;
    char number[64];
    for (std::size_t i = 0; i < kernel.size(); ++i) {
        // Fifteen digits are more than a float needs to read back unchanged: 0.1f is written as
        // 0.100000001490116.
        const auto end =
            std::to_chars(number, number + sizeof number, static_cast<double>(kernel[i]),
                          std::chars_format::general, 15)
                .ptr;
        if (i > 0) text += ':';
        text.append(number, end);
    }
    return text;
}

int ReadKernelText(const std::string& text, TKernel& kernel) {
    std::string_view rest = text;
    for (int i = 0; i < 25; ++i) {
        const std::size_t colon = rest.find(':');
        // Without a colon the piece is all that remains.
        const std::string_view piece = rest.substr(0, colon);
        // A leading "+" is a number to the user, not to from_chars.
        const std::string_view digits =
            piece.starts_with('+') && piece.size() > 1 && piece[1] != '-' ? piece.substr(1) : piece;
        double value = 0;
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // The whole piece must be consumed, so "1.5x" is refused.
        if (error != std::errc() || end != digits.data() + digits.size() || digits.empty())
            return i;
        kernel[static_cast<std::size_t>(i)] = static_cast<float>(value);
        // Text ended: "1:2:3" returns 3.
        if (colon == std::string_view::npos) return i + 1;
        rest.remove_prefix(colon + 1);
    }
    // Reached when a colon follows the 25th weight; whatever comes after it is ignored.
    return 25;
}

} // namespace qv
