/*
 * Builds a one-sheet workbook with libxlsxwriter and stores it as a file. The sheet and the bold
 * format belong to the workbook, so closing it is what releases them as well as what writes the
 * file. A failed step stops the filling, but the close still follows, and success needs both to
 * have worked.
 */
#include "Workbook.h"

#include <algorithm>
#include <xlsxwriter.h>

namespace qv {
namespace {

bool FillSheet(lxw_workbook* workbook, const TWorkbookLayout& layout, const TWorkbookRows& rows) {
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, layout.SheetName.c_str());
    lxw_format* bold = workbook_add_format(workbook);
    if (!sheet || !bold) return false;
    format_set_bold(bold);
    const auto headings = static_cast<lxw_col_t>(layout.Headings.size());
    // With fewer than two headings there is no second column to size, and with none headings - 1
    // would wrap round to a huge column number.
    bool ok = worksheet_set_column(sheet, 0, 0, layout.FirstWidth, nullptr) == LXW_NO_ERROR &&
              (headings < 2 || worksheet_set_column(sheet, 1, headings - 1, layout.OtherWidth,
                                                    nullptr) == LXW_NO_ERROR);
    // The heading row is as long as the longer of the two ranges. With 8 headings and 10 bold
    // columns, columns 8 and 9 become blank cells that carry only the bold format.
    const lxw_col_t last = std::max(lxw_col_t(layout.BoldColumns), headings);
    for (lxw_col_t col = 0; ok && col < last; ++col) {
        lxw_format* format = col < lxw_col_t(layout.BoldColumns) ? bold : nullptr;
        ok = (col < headings
                  ? worksheet_write_string(sheet, 0, col, layout.Headings[col].c_str(), format)
                  : worksheet_write_blank(sheet, 0, col, format)) == LXW_NO_ERROR;
    }
    // Row 0 holds the headings, so data row i goes to sheet row i + 1. Testing ok in both loops
    // ends the filling at the first failure.
    for (std::size_t i = 0; ok && i < rows.size(); ++i)
        for (lxw_col_t col = 0; ok && col < rows[i].size(); ++col)
            ok = worksheet_write_string(sheet, static_cast<lxw_row_t>(i + 1), col,
                                        rows[i][col].c_str(), nullptr) == LXW_NO_ERROR;
    return ok;
}

} // namespace

bool WriteWorkbook(const TWorkbookLayout& layout, const TWorkbookRows& rows,
                   const std::string& fileName) {
    lxw_workbook* workbook = workbook_new(fileName.c_str());
    if (!workbook) return false;
    const bool filled = FillSheet(workbook, layout, rows);
    // Closing writes the file and frees the workbook, whatever happened before.
    const bool written = workbook_close(workbook) == LXW_NO_ERROR;
    return filled && written;
}

} // namespace qv
