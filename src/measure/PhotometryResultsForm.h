#pragma once
// TfrmPhotometryResults: the list of the apertures' results, one row per aperture, rebuilt after
// every computation. A row's note tells why figures are missing. Rows chosen here (double click
// or "Add to Report") go to the photometry report with the image's file name.
#include "PhotometryReport.h"

#include <QWidget>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QTreeWidget;

namespace qv {

class TfrmPhotometryReport;

class TfrmPhotometryResults : public QWidget {
    Q_OBJECT
public:
    TfrmPhotometryResults(TfrmPhotometryReport& report, QWidget* parent = nullptr);

    // Replaces the rows; fileName is the measured image's (its folder is left out in the report).
    void SetResults(const std::vector<TPhotResultRow>& rows, const std::string& fileName);
    // Appends the selected row to the report and shows it; nothing without a selection.
    void AddToReport();

    QTreeWidget* lstResults;
    QMenu* mnuResults;
    QAction* mnuDelItem;
    QAction* mnuDelAll;
    QAction* mnuAddToReport;

private:
    TfrmPhotometryReport& FReport;
    std::string FFileName;
};

} // namespace qv
