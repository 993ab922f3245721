#pragma once
// The Statistics report as a spreadsheet workbook (.xlsx), for the desktop's spreadsheet program:
// one sheet, a bold heading row, then the lines as text.
#include "StatisticsReport.h"

#include <string>

namespace qv {

inline constexpr const char* ReportSheetName = "Quorvel Image Statistics";

// Writes the workbook, replacing the file. False when it could not be written.
bool WriteReportWorkbook(const TReport& report, const std::string& fileName);

} // namespace qv
