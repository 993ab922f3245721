/*
 * Brings text of unstated encoding to UTF-8 and splits text into lines. Bytes that pass a strict
 * UTF-8 check come back unchanged; otherwise the entire string is converted as Latin-1, so a
 * single malformed byte changes how all those from 0x80 up are read.
 */
#include "MetadataText.h"

#include <cstdint>

namespace qv {

static bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
static bool IsUtf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char c = *p;
        int length = 0;
        std::uint32_t code = 0;
        if (c < 0x80)
            length = 1, code = c;
        else if ((c & 0xE0) == 0xC0)
            length = 2, code = c & 0x1F;
        else if ((c & 0xF0) == 0xE0)
            length = 3, code = c & 0x0F;
        else if ((c & 0xF8) == 0xF0)
            length = 4, code = c & 0x07;
        else
            return false;
        // Must come before the loop, which would otherwise read past the end when the text stops
        // inside a sequence.
        if (end - p < length) return false;
        for (int i = 1; i < length; ++i) {
            if (!IsContinuation(p[i])) return false;
            code = code << 6 | (p[i] & 0x3F);
        }
        // Smallest code each length may carry, indexed by length: C0 80 decodes to 0 in two bytes,
        // below 0x80, so it is refused as overlong.
        constexpr std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        p += length;
    }
    return true;
}

std::string TextAsUtf8(std::string_view bytes) {
    if (IsUtf8(bytes)) return std::string(bytes);
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char b : bytes) {
        const auto c = static_cast<unsigned char>(b);
        if (c < 0x80) {
            text += b;
        } else {
            // Latin-1 values equal their code points, so two bytes always suffice: E9 becomes C3
            // A9.
            text += static_cast<char>(0xC0 | c >> 6);
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return text;
}

bool IsAscii(std::string_view text) {
    for (const char b : text)
        if (static_cast<unsigned char>(b) >= 0x80) return false;
    return true;
}

std::vector<std::string> TextLines(std::string_view text) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            line += c;
            continue;
        }
        // CR LF counts as one break; a lone CR or LF also ends a line.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        lines.push_back(std::move(line));
        line.clear();
    }
    // Blank lines inside are kept, but a final break adds none: "a\n\nb\n" gives "a", "" and "b".
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

} // namespace qv
