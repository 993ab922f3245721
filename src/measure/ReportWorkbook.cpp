#include "ReportWorkbook.h"

#include "Workbook.h"

namespace qv {

bool WriteReportWorkbook(const TReport& report, const std::string& fileName) {
    // The bold range runs one column past the headings, to I1.
    const TWorkbookLayout layout{
        ReportSheetName,
        {"Image", "Channel", "Size", "BPP", "Minimum", "Maximum", "Mean", "Std. Dev."},
        9,
        30,
        12};
    TWorkbookRows rows;
    for (const TReportLine& line : report)
        rows.emplace_back(line.begin(), line.end());
    return WriteWorkbook(layout, rows, fileName);
}

} // namespace qv
