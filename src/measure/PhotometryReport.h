#pragma once
// The texts of the photometry results: one row per aperture for the results list, rows of the
// report collected image after image, and the report as CSV text and as a workbook.
#include "Aperture.h"

#include <array>
#include <string>
#include <vector>

namespace qv {

// CX, CY, Magnitude, Difference, S/N, Uncertainty, Count, Background, Mag Error.
using TPhotResultTexts = std::array<std::string, 9>;

struct TPhotResultRow {
    std::string Number; // the aperture's index
    TPhotResultTexts Texts;
    std::string Note; // the aperture's flags in words
};

// One row per aperture, numbers "0.000" with the decimal separator; "-" for a missing magnitude
// and its difference, and for the uncertainty and the magnitude error of an aperture without S/N
// (such a row no longer hides the rows after it).
std::vector<TPhotResultRow> PhotometryResultRows(const std::vector<TAperture>& apertures,
                                                 const std::string& decimalSeparator);

// File, then the nine texts of a results row.
using TPhotReportRow = std::array<std::string, 10>;
using TPhotReport = std::vector<TPhotReportRow>;

TPhotReportRow PhotReportRow(const std::string& fileName, const TPhotResultTexts& texts);

inline constexpr const char* PhotometrySheetName = "Quorvel Image Photometry";

// The rows as CSV text (ten cells each, no header); the file replaced by it.
std::string PhotometryCSV(const TPhotReport& report);
bool SavePhotometryCSV(const TPhotReport& report, const std::string& fileName);
// The workbook: the headings in bold (A1:J1), then the rows as text from row 2.
extern const char* const PhotometryHeadings[10];
bool WritePhotometryWorkbook(const TPhotReport& report, const std::string& fileName);

} // namespace qv
