// The Statistics report: its lines for grey and colour images, the number format, the CSV file.
#include "measure/StatisticsReport.h"

#include "MeasureImages.h"
#include "core/errors.h"
#include "support/TempDir.h"

#include <cmath>
#include <utility>

using namespace qv;
using namespace qv::test;

namespace {

// Builds small images from a pixel function, runs them through ImageReportLines and compares the
// resulting table of text cells, then does the same for the number format and the CSV form. The
// image tests go through LinesOf, which hands one sink to both the image and the report and
// expects it to stay silent, so an unexpected message fails the calling test. The file name is
// given with a folder, while the reports show only "frame.tif". The CSV test starts from
// hand-written lines, so it does not depend on the statistics.
TReport LinesOf(int width, int height, int bpp, const TPixelValue& value,
                const std::string& separator = ".") {
    TRecordingSink sink;
    TFImage image(sink);
    MakeImage(image, width, height, bpp, value, "/data/night/frame.tif");
    TReport report = ImageReportLines(image, separator, sink);
    EXPECT_TRUE(sink.Messages().empty());
    return report;
}

// Column 0 holds 1, the other columns 3, times the channel's number (1, 2, 3).
double TwoPixels(int x, int, int c) {
    return (x == 0 ? 1 : 3) * (c + 1);
}

} // namespace

TEST(StatisticsReport, GreyImageGivesOneLineWithPopulationDeviation) {
    const TReport report = LinesOf(2, 1, 16, TwoPixels);
    ASSERT_EQ(report.size(), 1u);
    // Mean (1 + 3) / 2 = 2, and the deviation divides by the pixel count: sqrt((1 + 1) / 2) = 1.
    // Dividing by count - 1 would print 1.414.
    EXPECT_EQ(report[0],
              (TReportLine{"frame.tif", "*", "2 x 1", "16", "1.000", "3.000", "2.000", "1.000"}));
}

TEST(StatisticsReport, BlankPixelsLeftOutAreCountedOnALineOfTheirOwn) {
    const auto withBlanks = [](int blanks) {
        // With one blank the row is NaN, 2, 4, 6, 8 and its minimum 2; with three it is NaN, NaN,
        // NaN, 6, 8 and its minimum 6.
        return [blanks](int x, int, int) { return x < blanks ? std::nan("") : 2.0 * x; };
    };
    for (const auto& [blanks, text] :
         {std::pair{1, "1 blank pixel left out"}, std::pair{3, "3 blank pixels left out"}}) {
        const TReport report = LinesOf(5, 1, 32, withBlanks(blanks));
        ASSERT_EQ(report.size(), 2u);
        EXPECT_EQ(report[0][4], blanks == 1 ? "2.000" : "6.000"); // the minimum of the numbers
        // The message takes the place of the minimum and three empty cells follow, so the line
        // keeps the eight cells of the others.
        EXPECT_EQ(report[1], (TReportLine{"frame.tif", "*", "5 x 1", "32", text, "", "", ""}));
    }
    EXPECT_EQ(LinesOf(5, 1, 32, withBlanks(0)).size(), 1u);
}

TEST(StatisticsReport, ColourImagesGiveOneLinePerChannelOnTheirOwnScale) {
    struct TCase {
        int Bpp;
        int Factor; // samples of the 48-bit case are 257 times those of the 24-bit case
    };
    for (const TCase c : {TCase{24, 1}, TCase{48, 257}}) {
        SCOPED_TRACE(c.Bpp);
        const TReport report = LinesOf(
            3, 2, c.Bpp, [&](int x, int, int ch) { return TwoPixels(x, 0, ch) * c.Factor; });
        // An ASSERT, because the loop below indexes three lines.
        ASSERT_EQ(report.size(), 3u);
        const char* channels[] = {"R", "G", "B"};
        for (int ch = 0; ch < 3; ++ch) {
            const TReportLine& line = report[ch];
            EXPECT_EQ(line[0], "frame.tif");
            EXPECT_EQ(line[1], channels[ch]);
            EXPECT_EQ(line[2], "3 x 2");
            EXPECT_EQ(line[3], std::to_string(c.Bpp));
            // The channel's smallest sample; the largest is three times that. Blue at 48 bits: 3 *
            // 257 = 771, up to 2313.
            const int k = (ch + 1) * c.Factor;
            EXPECT_EQ(line[4], FormatReportNumber(k, "."));
            EXPECT_EQ(line[5], FormatReportNumber(3 * k, "."));
        }
        // Pixels 1, 3, 3 per row: mean 7/3, deviation sqrt(8/9) of the first channel.
        EXPECT_EQ(report[0][6], c.Bpp == 24 ? "2.333" : "599.667");
        // The 48-bit figure is 257 * 0.942809 = 242.302; rounding happens after the scaling.
        EXPECT_EQ(report[0][7], c.Bpp == 24 ? "0.943" : "242.302");
    }
}

TEST(StatisticsReport, NumbersHaveThreeDecimalsAndTheCallersSeparator) {
    struct TCase {
        double Value;
        const char* Separator;
        // The last text is written as two literals because a hex escape takes in as many hex
        // digits as follow: "\xab000" would be read as one number.
        const char* Text;
    } cases[] = {
        {2, ".", "2.000"},
        {-1.5, ",", "-1,500"},
        {65535, ",", "65535,000"},
        {0.0625, ".", "0.062"}, // an exact tie goes to the even digit
        {1e-4, "\xd9\xab",
         "0\xd9\xab"
         "000"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(FormatReportNumber(c.Value, c.Separator), c.Text) << c.Value;
}

TEST(StatisticsReport, DecimalSeparatorReachesEveryNumberOfTheLines) {
    const TReport report = LinesOf(2, 1, 16, TwoPixels, ",");
    // Cells 4 and 7 are the first and the last number of the line.
    EXPECT_EQ(report[0][4], "1,000");
    EXPECT_EQ(report[0][7], "1,000");
}

TEST(StatisticsReport, CSVJoinsCellsWithCommasEndsLinesWithCRLFAndReplacesTheFile) {
    const TReport report = {{"a.tif", "*", "2 x 1", "16", "1.000", "3.000", "2.000", "1.000"},
                            {"b c.tif", "R", "640 x 480", "24", "0.000", "255.000", "9.500", ""}};
    // No heading line is written, and an empty last cell still gets its comma before the line end.
    const std::string expected = "a.tif,*,2 x 1,16,1.000,3.000,2.000,1.000\r\n"
                                 "b c.tif,R,640 x 480,24,0.000,255.000,9.500,\r\n";
    EXPECT_EQ(ReportCSV(report), expected);
    EXPECT_EQ(ReportCSV({}), "");

    TTempDir folder;
    const std::string name = folder.File("report.csv");
    // Longer than the new content, so saving without truncating would leave a tail of x's and fail
    // the comparison.
    WriteAll(name, std::string(500, 'x'));
    ASSERT_TRUE(SaveReportCSV(report, name));
    EXPECT_EQ(ReadAll(name), expected);
    // The folder does not exist: saving reports failure rather than creating it.
    EXPECT_FALSE(SaveReportCSV(report, folder.File("missing/report.csv")));
}
