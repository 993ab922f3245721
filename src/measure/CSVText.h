#pragma once
// The CSV text of the measuring reports: each row's cells joined by ",", without quoting or
// header, ended by CR LF. One piece for every report, so that all write the same way.
#include <string>

namespace qv {

template <class TRows> std::string CSVText(const TRows& rows) {
    std::string text;
    for (const auto& row : rows) {
        bool first = true;
        for (const auto& cell : row) {
            if (!first) text += ',';
            text += cell;
            first = false;
        }
        text += "\r\n";
    }
    return text;
}

// Replaces the file with the text; a write fault leaves what was written. False on a fault.
bool SaveTextFile(const std::string& text, const std::string& fileName);

} // namespace qv
