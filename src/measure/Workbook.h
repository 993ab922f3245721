#pragma once
// A report as a spreadsheet workbook (.xlsx) for the desktop's spreadsheet program: one sheet,
// a bold heading row, then the rows as text cells.
#include <string>
#include <vector>

namespace qv {

struct TWorkbookLayout {
    std::string SheetName;
    std::vector<std::string> Headings;
    int BoldColumns = 0;   // the bold range of row 1, from column A; may run past the headings
    double FirstWidth = 0; // column A
    double OtherWidth = 0; // the other heading columns
};

using TWorkbookRows = std::vector<std::vector<std::string>>;

// Writes the workbook, replacing the file. False when it could not be written.
bool WriteWorkbook(const TWorkbookLayout& layout, const TWorkbookRows& rows,
                   const std::string& fileName);

} // namespace qv
