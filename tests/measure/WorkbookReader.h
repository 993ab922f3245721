#pragma once
// Reads a written workbook back from its zip package: one member's text, and the first sheet's
// cells with their texts and styles.
#include <map>
#include <regex>
#include <string>
#include <unzip.h>
#include <vector>

namespace qv::test {

// One member of a zip file; empty when missing.
inline std::string ZipMember(const std::string& zip, const char* member) {
    unzFile file = unzOpen(zip.c_str());
    if (!file) return {};
    std::string text;
    if (unzLocateFile(file, member, 1) == UNZ_OK && unzOpenCurrentFile(file) == UNZ_OK) {
        char buffer[4096];
        for (int n; (n = unzReadCurrentFile(file, buffer, sizeof buffer)) > 0;)
            text.append(buffer, n);
        unzCloseCurrentFile(file);
    }
    unzClose(file);
    return text;
}

struct TCell {
    std::string Text;
    std::string Style;
};

// The cells of the first sheet by reference ("A1"), strings resolved through the shared table.
inline std::map<std::string, TCell> SheetCells(const std::string& zip) {
    std::vector<std::string> shared;
    const std::string table = ZipMember(zip, "xl/sharedStrings.xml");
    const std::regex item(R"(<si><t[^>]*>([^<]*)</t></si>)");
    for (std::sregex_iterator it(table.begin(), table.end(), item), end; it != end; ++it)
        shared.push_back((*it)[1]);
    std::map<std::string, TCell> cells;
    const std::string sheet = ZipMember(zip, "xl/worksheets/sheet1.xml");
    const std::regex cell(
        R"#(<c r="([A-Z]+[0-9]+)"( s="([0-9]+)")?( t="([a-z]+)")?(/>|>(.*?)</c>))#");
    const std::regex value(R"(<v>([0-9]+)</v>)");
    for (std::sregex_iterator it(sheet.begin(), sheet.end(), cell), end; it != end; ++it) {
        TCell& c = cells[(*it)[1]];
        c.Style = (*it)[3];
        std::smatch v;
        const std::string body = (*it)[7];
        if ((*it)[5] == "s" && std::regex_search(body, v, value))
            c.Text = shared.at(std::stoul(v[1]));
    }
    return cells;
}

} // namespace qv::test
