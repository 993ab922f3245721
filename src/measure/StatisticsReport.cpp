/*
 * Turns the statistics of a whole image into rows of finished text and writes such rows out as
 * CSV. Measuring comes first, then each number passes through one formatting function, and the
 * texts land in fixed cells of a line. The lines are built inside a guard, so an exception while
 * filling one marks that line and the rest of the report goes on. Nothing is kept between calls;
 * the report is handed back by value.
 */
#include "StatisticsReport.h"

#include "CSVText.h"
#include "Statistics.h"
#include "core/fimage.h"

#include <charconv>
#include <filesystem>

namespace qv {
namespace {

std::string FileNameOnly(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// The four cells every line of the image shares.
TReportLine LineHead(const TFImage& image, const char* channel) {
    TReportLine line;
    line[0] = FileNameOnly(image.FileName);
    line[1] = channel;
    line[2] = std::to_string(image.Width) + " x " + std::to_string(image.Height);
    line[3] = std::to_string(image.BPP);
    return line;
}

// Builds one line; a fault marks it instead of losing the report.
template <class Fill> TReportLine BuildLine(const TFImage& image, const char* channel, Fill fill) {
    // Declared outside the try so that the handler keeps what was already filled. If the fill step
    // throws, channel, size and depth remain and only the file name gives way to the mark; if the
    // head itself throws, the other seven cells are empty.
    TReportLine line;
    try {
        line = LineHead(image, channel);
        fill(line);
    } catch (...) {
        line[0] = ReportErrorCell;
    }
    return line;
}

// Says how many blank (NaN) samples the numbers of the line above leave out.
TReportLine BlanksLine(const TFImage& image, int blanks) {
    TReportLine line = LineHead(image, "*");
    // The count takes the Minimum cell; the three number cells after it stay empty.
    line[4] =
        std::to_string(blanks) + (blanks == 1 ? " blank pixel" : " blank pixels") + " left out";
    return line;
}

// Every kind other than these two takes the single-line grey path.
bool IsColour(const TFImage& image) {
    const TImageKind kind = image.Kind();
    return kind == TImageKind::RGB24 || kind == TImageKind::RGB48;
}

} // namespace

std::string FormatReportNumber(double value, const std::string& decimalSeparator) {
    // to_chars, not printf: the C library's locale must not pick the decimal point.
    char buffer[400];
    // The longest fixed text of a double is a sign, 309 digits, the point and three decimals, 314
    // characters in all, so the buffer cannot run out and the error code needs no check.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value,
                                   std::chars_format::fixed, 3).ptr;
    std::string text(buffer, end);
    // Infinities and NaN have no point and pass unchanged. With "," as the separator, 1234.5
    // becomes "1234,500"; digits are not grouped.
    if (const auto point = text.find('.'); point != std::string::npos)
        text.replace(point, 1, decimalSeparator);
    return text;
}

TReport ImageReportLines(const TFImage& image, const std::string& decimalSeparator,
                         IMessageSink& sink) {
    const auto number = [&](double value) { return FormatReportNumber(value, decimalSeparator); };
    const TArea area = WholeImage(image);
    TReport report;
    if (!IsColour(image)) {
        // Set by the lambda only after the four numbers are in place. When measuring throws it is
        // still 0, so no blanks line follows an error line.
        int blanks = 0;
        report.push_back(BuildLine(image, "*", [&](TReportLine& line) {
            const TGreyStatistics s = AreaStatistics(area, image, sink);
            line[4] = number(s.Minimum);
            line[5] = number(s.Maximum);
            line[6] = number(s.Mean);
            line[7] = number(s.StdDev);
            blanks = s.Blanks;
        }));
        if (blanks > 0) report.push_back(BlanksLine(image, blanks));
        return report;
    }
    // Measured once, outside the loop, because the three channel lines share the result.
    const TColourStatistics s = AreaColourStatistics(area, image, sink);
    const char* channels[] = {"R", "G", "B"};
    for (int c = 0; c < 3; ++c)
        report.push_back(BuildLine(image, channels[c], [&](TReportLine& line) {
            line[4] = number(s.Minimum[c]);
            line[5] = number(s.Maximum[c]);
            line[6] = number(s.Mean[c]);
            line[7] = number(s.StdDev[c]);
        }));
    return report;
}

std::string ReportCSV(const TReport& report) {
    return CSVText(report);
}

bool SaveReportCSV(const TReport& report, const std::string& fileName) {
    return SaveTextFile(ReportCSV(report), fileName);
}

} // namespace qv
