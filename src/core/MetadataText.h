#pragma once
// Texts of metadata blocks. JPEG comments and IPTC records rarely say how their bytes are
// encoded: the program writes UTF-8 and reads any block that is not valid UTF-8 as Latin-1.
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The bytes as UTF-8: unchanged when they already are, else each byte a Latin-1 character.
std::string TextAsUtf8(std::string_view bytes);
bool IsAscii(std::string_view text);
// The lines of a text, whatever ends them (LF, CR LF or CR); a last empty line is not counted.
std::vector<std::string> TextLines(std::string_view text);

} // namespace qv
