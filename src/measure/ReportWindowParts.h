#pragma once
// The pieces the report windows share: tool buttons with a short and a long hint, the report
// list, the CSV save dialog and the export of a workbook opened in the spreadsheet program.
#include <QString>
#include <QStringList>
#include <QStyle>
#include <functional>
#include <string>

class QToolBar;
class QToolButton;
class QTreeWidget;
class QUrl;
class QWidget;

namespace qv {

class IMessageSink;

// A hint "Short|Long": the short part is the tool tip, the long one goes to the status line.
QToolButton* AddReportButton(QToolBar* bar, const QString& name, QStyle::StandardPixmap icon,
                             const QString& hint);

// A list of whole rows, one selected at a time, with these columns and widths; its context menu
// is left to the window.
QTreeWidget* CreateReportList(QWidget* parent, const QString& name, const QStringList& columns,
                              const QList<int>& widths);

// The save dialog of a CSV report: an empty name when cancelled.
QString AskCSVSaveName(QWidget* parent, bool confirmOverwrite);

// Writes a workbook to a new file of the folder (named after pattern, "Report XXXXXX.xlsx") and
// opens it in the desktop's program; on a fault the message about the spreadsheet program shows.
// Returns the file written, empty when nothing was.
QString OpenAsWorkbook(const QString& folder, const QString& pattern,
                       const std::function<bool(const std::string&)>& write,
                       const std::function<bool(const QUrl&)>& open, IMessageSink& messages);

} // namespace qv
