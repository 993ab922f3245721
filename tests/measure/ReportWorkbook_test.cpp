// The report workbook, read back from its zip package: sheet name, bold headings, column widths
// and the lines as text cells.
#include "measure/ReportWorkbook.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <unzip.h>

using namespace qv;
using namespace qv::test;

namespace {

// One member of a zip file; empty when missing.
std::string ZipMember(const std::string& zip, const char* member) {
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
std::map<std::string, TCell> SheetCells(const std::string& zip) {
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

} // namespace

TEST(ReportWorkbook, SheetHoldsBoldHeadingsThenTheLinesAsText) {
    TTempDir folder;
    const std::string name = folder.File("report.xlsx");
    const TReport report = {{"a.tif", "*", "2 x 1", "16", "1.000", "3.000", "2.000", "1.000"},
                            {"b.tif", "B", "640 x 480", "48", "0,500", "65535,000", "7", "x"}};
    ASSERT_TRUE(WriteReportWorkbook(report, name));

    EXPECT_NE(ZipMember(name, "xl/workbook.xml").find(R"(<sheet name="Quorvel Image Statistics")"),
              std::string::npos);
    const auto cells = SheetCells(name);
    const char* headings[] = {"Image",   "Channel", "Size", "BPP",
                              "Minimum", "Maximum", "Mean", "Std. Dev."};
    const std::string bold = cells.at("A1").Style;
    EXPECT_FALSE(bold.empty());
    for (char col = 'A'; col <= 'I'; ++col) {
        const std::string ref = std::string(1, col) + "1";
        ASSERT_TRUE(cells.count(ref)) << ref;
        EXPECT_EQ(cells.at(ref).Style, bold) << ref;
        EXPECT_EQ(cells.at(ref).Text, col < 'I' ? headings[col - 'A'] : "") << ref;
    }
    EXPECT_NE(ZipMember(name, "xl/styles.xml").find("<b/>"), std::string::npos);
    for (std::size_t i = 0; i < report.size(); ++i)
        for (int col = 0; col < 8; ++col) {
            const std::string ref = std::string(1, char('A' + col)) + std::to_string(i + 2);
            ASSERT_TRUE(cells.count(ref)) << ref;
            EXPECT_EQ(cells.at(ref).Text, report[i][col]) << ref;
            EXPECT_TRUE(cells.at(ref).Style.empty()) << ref;
        }
    EXPECT_EQ(cells.size(), 9u + 16u);

    const std::string sheet = ZipMember(name, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(std::regex_search(sheet, std::regex(R"(<col min="1" max="1" width="30[."])")));
    EXPECT_TRUE(std::regex_search(sheet, std::regex(R"(<col min="2" max="8" width="12[."])")));
}

TEST(ReportWorkbook, UnwritableFileFails) {
    TTempDir folder;
    EXPECT_FALSE(WriteReportWorkbook({}, folder.File("missing/report.xlsx")));
}
