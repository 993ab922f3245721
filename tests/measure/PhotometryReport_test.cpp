// The texts of the photometry results, the report's CSV bytes and its workbook read back.
#include "measure/PhotometryReport.h"

#include "WorkbookReader.h"
#include "support/TempDir.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

// Follows photometry figures from apertures to row texts and from row texts to files. The first
// test fills apertures by hand with this helper, so no image is measured, and compares the texts,
// notes and magnitude error. The other two start from finished texts, put a file name before them
// with PhotReportRow, and write the report as CSV or as a workbook whose zip members are then read
// back. Fields the helper does not set keep their defaults, which is why the first test sets
// StdMagnitude and Flags itself.
TAperture Measured(float cx, float cy, double net, double sky, double magnitude, double snr) {
    TAperture a;
    a.CX = cx;
    a.CY = cy;
    a.NetCount = net;
    a.Background = sky;
    a.Magnitude = magnitude;
    a.SNR = snr;
    return a;
}

} // namespace

TEST(PhotometryResults, RowsShowThreeDecimalsAndDashesForWhatIsMissing) {
    std::vector<TAperture> apertures = {
        Measured(50.5f, 40.5f, 25600, 1000, 12.5, 160),
        Measured(120.25f, 30.75f, 2560000, 1000.5, 7.5, 1600),
        Measured(80.5f, 90.5f, -12.5, 1001, MissingMagnitude, 0),
    };
    // Only the first aperture gets a standard magnitude, yet row 1 must show a difference of
    // -5.000, which is 7.5 - 12.5: differences are taken against the first aperture.
    apertures[0].StdMagnitude = 12.5;
    apertures[2].Flags = afNoSignal | afEdge;
    const auto rows = PhotometryResultRows(apertures, ".");
    ASSERT_EQ(rows.size(), 3u);
    // At S/N 160 this is 2.5 * log10(1.00625) = 0.00677, shown as 0.007. It rounds to the same
    // text as the magnitude error here, though the formulas differ.
    const auto uncertainty = [](double snr) {
        char text[32];
        std::snprintf(text, sizeof text, "%.3f", 2.5 * std::log10(1 + 1 / snr));
        return std::string(text);
    };
    // The magnitude's standard error, 2.5 / ln 10 / (S/N): 0.00679 at 160, 0.000679 at 1600.
    EXPECT_EQ(rows[0].Number, "0");
    EXPECT_EQ(rows[0].Texts,
              (TPhotResultTexts{"50.500", "40.500", "12.500", "0.000", "160.000", uncertainty(160),
                                "25600.000", "1000.000", "0.007"}));
    EXPECT_EQ(rows[1].Texts,
              (TPhotResultTexts{"120.250", "30.750", "7.500", "-5.000", "1600.000",
                                uncertainty(1600), "2560000.000", "1000.500", "0.001"}));
    EXPECT_EQ(rows[0].Note, "");
    // A row without S/N is listed like the others; its note says why its figures are missing.
    EXPECT_EQ(rows[2].Number, "2");
    // With an S/N of 0 the four texts that need a signal become dashes, while the S/N, count and
    // background still appear as numbers.
    EXPECT_EQ(rows[2].Texts, (TPhotResultTexts{"80.500", "90.500", "-", "-", "0.000", "-",
                                               "-12.500", "1001.000", "-"}));
    EXPECT_EQ(rows[2].Note, "edge, no signal");
    // Exact equality holds only if the divisions are done in this order; regrouping them may
    // change the last bit. The next check gives the value itself.
    EXPECT_EQ(MagnitudeError(10), 2.5 / std::log(10.0) / 10);
    EXPECT_NEAR(MagnitudeError(10), 0.10857, 1e-5);

    EXPECT_EQ(PhotometryResultRows(apertures, ",")[1].Texts[0], "120,250");
    EXPECT_TRUE(PhotometryResultRows({}, ".").empty());
}

TEST(PhotometryReport, CSVHasOneLineOfTenTextCellsPerRow) {
    const TPhotResultTexts texts = {"50.500", "40.500",    "10.000",   "0.000", "160.000",
                                    "0.017",  "25600.000", "1000.000", "0.007"};
    const TPhotResultTexts missing = {"80.500", "90.500",  "-",        "-", "0.000",
                                      "-",      "-12.500", "1001.000", "-"};
    // The repeated row is deliberate input: equal rows must stay separate lines.
    const TPhotReport report = {PhotReportRow("m31.fits", texts), PhotReportRow("m31.fits", texts),
                                PhotReportRow("m32.fits", missing)};
    // There is no heading line, and the last row ends in CR LF too.
    const std::string expected =
        "m31.fits,50.500,40.500,10.000,0.000,160.000,0.017,25600.000,1000.000,0.007\r\n"
        "m31.fits,50.500,40.500,10.000,0.000,160.000,0.017,25600.000,1000.000,0.007\r\n"
        "m32.fits,80.500,90.500,-,-,0.000,-,-12.500,1001.000,-\r\n";
    EXPECT_EQ(PhotometryCSV(report), expected);

    TTempDir folder;
    ASSERT_TRUE(SavePhotometryCSV(report, folder.File("report.csv")));
    EXPECT_EQ(ReadAll(folder.File("report.csv")), expected);
    // The folder is never created, so saving must return false.
    EXPECT_FALSE(SavePhotometryCSV(report, folder.File("missing/report.csv")));
}

TEST(PhotometryReport, WorkbookHoldsBoldHeadingsToJ1ThenTheTexts) {
    TTempDir folder;
    const std::string name = folder.File("phot.xlsx");
    const TPhotReport report = {
        PhotReportRow("a.fits", {"1.500", "2.500", "10.000", "0.000", "9.000", "0.264", "81.000",
                                 "3.000", "0.121"}),
        PhotReportRow("b.fits",
                      {"4.500", "5.500", "-", "-", "0.000", "-", "-2.000", "3.000", "-"})};
    ASSERT_TRUE(WritePhotometryWorkbook(report, name));

    EXPECT_NE(ZipMember(name, "xl/workbook.xml").find(R"(<sheet name="Quorvel Image Photometry")"),
              std::string::npos);
    const auto cells = SheetCells(name);
    const char* headings[] = {"File", "CX",          "CY",    "Magnitude",  "Difference",
                              "S/N",  "Uncertainty", "Count", "Background", "Mag Error"};
    // A1's style is the reference that all ten headings must match.
    const std::string bold = cells.at("A1").Style;
    EXPECT_FALSE(bold.empty());
    for (char col = 'A'; col <= 'J'; ++col) {
        const std::string ref = std::string(1, col) + "1";
        ASSERT_TRUE(cells.count(ref)) << ref;
        EXPECT_EQ(cells.at(ref).Style, bold) << ref;
        EXPECT_EQ(cells.at(ref).Text, headings[col - 'A']) << ref;
    }
    for (std::size_t i = 0; i < report.size(); ++i)
        for (int col = 0; col < 10; ++col) {
            // Row 1 holds the headings, so report[0] is in row 2; i = 1 and col = 3 give D3, a
            // dash.
            const std::string ref = std::string(1, char('A' + col)) + std::to_string(i + 2);
            ASSERT_TRUE(cells.count(ref)) << ref;
            EXPECT_EQ(cells.at(ref).Text, report[i][col]) << ref;
        }
    // Ten headings and two rows of ten: a stray cell anywhere would break the count.
    EXPECT_EQ(cells.size(), 10u + 20u);
    const std::string sheet = ZipMember(name, "xl/worksheets/sheet1.xml");
    // The class after 15 accepts a decimal point or the closing quote, so 15 and 15.7 match but
    // 150 does not.
    EXPECT_TRUE(std::regex_search(sheet, std::regex(R"(<col min="1" max="1" width="15[."])")));
    EXPECT_TRUE(std::regex_search(sheet, std::regex(R"(<col min="2" max="10" width="12[."])")));
    EXPECT_FALSE(WritePhotometryWorkbook(report, folder.File("missing/phot.xlsx")));
}
