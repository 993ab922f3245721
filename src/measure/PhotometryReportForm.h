#pragma once
// TfrmPhotometryReport: the photometry results collected image after image. The rows can be saved
// as a CSV file, opened as a workbook in the spreadsheet program, or their magnitudes charted.
#include "PhotometryReport.h"

#include <QStyle>
#include <QWidget>
#include <functional>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QUrl;

namespace qv {

class IMessageSink;
class TfrmPhotometryChart;

class TfrmPhotometryReport : public QWidget {
    Q_OBJECT
public:
    TfrmPhotometryReport(IMessageSink& messages, TfrmPhotometryChart& chart,
                         QWidget* parent = nullptr);

    void AddRow(const TPhotReportRow& row);
    TPhotReport Rows() const;

    // Writes the rows as CSV; the file name comes from ChooseSaveName when empty. A write fault
    // stays silent.
    void SaveReport(const QString& fileName);
    // Writes the workbook to a file of its own in WorkbookFolder and opens it.
    void SendToSpreadsheet();
    // Charts the magnitudes and shows the chart; a row without a magnitude is reported instead.
    void CreateChart();
    // The temporary folder unless changed.
    QString WorkbookFolder;
    const QString& WorkbookName() const { return FWorkbookName; }

    // The save dialog (an empty name cancels) and the desktop's opening of a file: replaceable
    // so that tests need neither.
    std::function<QString()> ChooseSaveName;
    std::function<bool(const QUrl&)> OpenDocument;

    QToolBar* ToolBar1;
    QToolButton* btnSave;
    QToolButton* btnExcel;
    QToolButton* btnDelItem;
    QToolButton* btnDelAll;
    QToolButton* btnChart;
    QTreeWidget* lstPhotReport;
    QMenu* mnuReport;
    QAction* mnuDelItem;
    QAction* mnuDelAll;

private:
    QToolButton* AddButton(const QString& name, QStyle::StandardPixmap icon, const QString& hint);
    void DeleteItem();

    IMessageSink& FMessages;
    TfrmPhotometryChart& FChart;
    QString FWorkbookName;
};

} // namespace qv
