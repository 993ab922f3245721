/*
 * Turns computed apertures into table texts and writes the collected rows as CSV or as a workbook.
 * PhotometryResultRows makes nine texts per aperture, PhotReportRow puts the file name in front of
 * them, and both writers take lists of these ten-cell rows. Cells and headings are matched by
 * position alone, so their order has to agree everywhere.
 */
#include "PhotometryReport.h"

#include "CSVText.h"
#include "StatisticsReport.h"
#include "Workbook.h"

#include <cmath>
#include <iterator>

namespace qv {

// TfrmPhotometryReport takes its column titles from here and reads the magnitude from column 3, so
// moving a heading affects it too.
const char* const PhotometryHeadings[10] = {"File",       "CX",       "CY",          "Magnitude",
                                            "Difference", "S/N",      "Uncertainty", "Count",
                                            "Background", "Mag Error"};

std::vector<TPhotResultRow> PhotometryResultRows(const std::vector<TAperture>& apertures,
                                                 const std::string& decimalSeparator) {
    const auto number = [&](double v) { return FormatReportNumber(v, decimalSeparator); };
    std::vector<TPhotResultRow> rows;
    // Differences are taken against the first aperture's standard magnitude: with 10 there, a
    // magnitude of 12.5 shows a difference of 2.5.
    const double standard = apertures.empty() ? 0 : apertures.front().StdMagnitude;
    for (std::size_t i = 0; i < apertures.size(); ++i) {
        const TAperture& a = apertures[i];
        const bool hasMagnitude = a.Magnitude != MissingMagnitude;
        // Both halves of the error bar are the same: 2.5 log10(1 + 1/SNR).
        const double uncertainty = std::fabs(-2.5 * std::log10(1 / a.SNR + 1));
        TPhotResultRow& row = rows.emplace_back();
        row.Number = std::to_string(i);
        row.Texts = {number(a.CX),
                     number(a.CY),
                     hasMagnitude ? number(a.Magnitude) : "-",
                     hasMagnitude ? number(a.Magnitude - standard) : "-",
                     number(a.SNR),
                     a.SNR > 0 ? number(uncertainty) : "-",
                     number(a.NetCount),
                     number(a.Background),
                     a.SNR > 0 ? number(MagnitudeError(a.SNR)) : "-"};
        row.Note = ApertureNote(a);
    }
    return rows;
}

TPhotReportRow PhotReportRow(const std::string& fileName, const TPhotResultTexts& texts) {
    TPhotReportRow row;
    row[0] = fileName;
    // The nine texts fill cells 1 to 9 exactly, behind the file name.
    std::copy(texts.begin(), texts.end(), row.begin() + 1);
    return row;
}

std::string PhotometryCSV(const TPhotReport& report) {
    return CSVText(report);
}

bool SavePhotometryCSV(const TPhotReport& report, const std::string& fileName) {
    return SaveTextFile(PhotometryCSV(report), fileName);
}

bool WritePhotometryWorkbook(const TPhotReport& report, const std::string& fileName) {
    const TWorkbookLayout layout{PhotometrySheetName,
                                 {std::begin(PhotometryHeadings), std::end(PhotometryHeadings)},
                                 10,
                                 15,
                                 12};
    TWorkbookRows rows;
    for (const TPhotReportRow& row : report)
        rows.emplace_back(row.begin(), row.end());
    return WriteWorkbook(layout, rows, fileName);
}

} // namespace qv
