#pragma once
// The lines of the Statistics window: one per grey image, one per channel of a colour image, each
// of eight text cells. The numbers are formatted here so that the list, the CSV file and the
// workbook show the same texts.
#include <array>
#include <string>
#include <vector>

namespace qv {

class IMessageSink;
class TFImage;

// Image, Chan., Size, BPP, Minimum, Maximum, Mean, Std. Dev.
using TReportLine = std::array<std::string, 8>;
using TReport = std::vector<TReportLine>;

inline constexpr const char* ReportErrorCell = "***ERROR***";

// "0.000": three decimals with the given decimal separator (ties to even).
std::string FormatReportNumber(double value, const std::string& decimalSeparator);

// The whole image's lines: "*" for a grey image, "R", "G", "B" for a colour one. A line whose
// building faulted reads "***ERROR***" in its first cell. A float image with blank (NaN) samples
// gets one more line, whose Minimum cell says how many were left out ("3 blank pixels left out").
TReport ImageReportLines(const TFImage& image, const std::string& decimalSeparator,
                         IMessageSink& sink);

// Each line's eight cells joined by ",", without quoting or header, ended by CR LF.
std::string ReportCSV(const TReport& report);
// Replaces the file with ReportCSV; a write fault leaves what was written. False on a fault.
bool SaveReportCSV(const TReport& report, const std::string& fileName);

} // namespace qv
