#include "ReportWorkbook.h"

#include <xlsxwriter.h>

namespace qv {
namespace {

constexpr const char* Headings[] = {"Image",   "Channel", "Size", "BPP",
                                    "Minimum", "Maximum", "Mean", "Std. Dev."};
// The bold range runs one column past the headings, to I1.
constexpr lxw_col_t BoldColumns = 9;

bool FillSheet(lxw_workbook* workbook, const TReport& report) {
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, ReportSheetName);
    lxw_format* bold = workbook_add_format(workbook);
    if (!sheet || !bold) return false;
    format_set_bold(bold);
    bool ok = worksheet_set_column(sheet, 0, 0, 30, nullptr) == LXW_NO_ERROR &&
              worksheet_set_column(sheet, 1, 7, 12, nullptr) == LXW_NO_ERROR;
    for (lxw_col_t col = 0; col < BoldColumns; ++col)
        ok = ok && (col < std::size(Headings)
                        ? worksheet_write_string(sheet, 0, col, Headings[col], bold)
                        : worksheet_write_blank(sheet, 0, col, bold)) == LXW_NO_ERROR;
    for (std::size_t i = 0; ok && i < report.size(); ++i)
        for (lxw_col_t col = 0; ok && col < report[i].size(); ++col)
            ok = worksheet_write_string(sheet, static_cast<lxw_row_t>(i + 1), col,
                                        report[i][col].c_str(), nullptr) == LXW_NO_ERROR;
    return ok;
}

} // namespace

bool WriteReportWorkbook(const TReport& report, const std::string& fileName) {
    lxw_workbook* workbook = workbook_new(fileName.c_str());
    if (!workbook) return false;
    const bool filled = FillSheet(workbook, report);
    // Closing writes the file and frees the workbook, whatever happened before.
    const bool written = workbook_close(workbook) == LXW_NO_ERROR;
    return filled && written;
}

} // namespace qv
