// The report workbook, read back from its zip package: sheet name, bold headings, column widths
// and the lines as text cells.
#include "measure/ReportWorkbook.h"

#include "WorkbookReader.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <regex>

using namespace qv;
using namespace qv::test;

// Writes a report workbook to a temporary folder and reads its zip members back, comparing the
// heading row, the lines below it, the cell styles and the column widths. The second test covers a
// path that cannot be written, where the writer must return false.
TEST(ReportWorkbook, SheetHoldsBoldHeadingsThenTheLinesAsText) {
    TTempDir folder;
    const std::string name = folder.File("report.xlsx");
    // The second line mixes decimal commas, a bare 7 and a letter, so any conversion to numbers on
    // the way would show.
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
    // The heading row runs one column past the eight headings: I1 must exist with the same style
    // but no text. The conditional below keeps the index inside the array.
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
    // Nine heading cells, I1 included, and two lines of eight.
    EXPECT_EQ(cells.size(), 9u + 16u);

    const std::string sheet = ZipMember(name, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(std::regex_search(sheet, std::regex(R"(<col min="1" max="1" width="30[."])")));
    EXPECT_TRUE(std::regex_search(sheet, std::regex(R"(<col min="2" max="8" width="12[."])")));
}

TEST(ReportWorkbook, UnwritableFileFails) {
    TTempDir folder;
    // The report is empty, but it is the folder, never created, that makes this fail.
    EXPECT_FALSE(WriteReportWorkbook({}, folder.File("missing/report.xlsx")));
}
