/*
 * Builds the controls that report windows have in common and carries out the export to a
 * spreadsheet. The functions keep no state: widgets are created under the parent passed in, and
 * the export gets its writing and opening steps as callbacks, so each window supplies its own data
 * and tests can replace the desktop. Export faults end in one message through the sink, whichever
 * step failed.
 */
#include "ReportWindowParts.h"

#include "core/errors.h"

#include <QDir>
#include <QFileDialog>
#include <QTemporaryFile>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

namespace qv {
namespace {

const char* const SpreadsheetErrorHeading = "Error Establishing Communication";
const char* const SpreadsheetErrorText =
    "There was an error establishing communication with Microsoft Excel.  Please make sure "
    "Microsoft Excel is installed correctly on this computer.";

} // namespace

QToolButton* AddReportButton(QToolBar* bar, const QString& name, QStyle::StandardPixmap icon,
                             const QString& hint) {
    auto* button = new QToolButton(bar);
    button->setObjectName(name);
    button->setIcon(bar->style()->standardIcon(icon));
    // "Save|Save data as a CSV file" gives the tip "Save" and the status text after the bar; a
    // hint without a bar leaves the status text empty.
    button->setToolTip(hint.section(QLatin1Char('|'), 0, 0));
    button->setStatusTip(hint.section(QLatin1Char('|'), 1));
    bar->addWidget(button);
    return button;
}

QTreeWidget* CreateReportList(QWidget* parent, const QString& name, const QStringList& columns,
                              const QList<int>& widths) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setAllColumnsShowFocus(true);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    list->setHeaderLabels(columns);
    // Columns beyond the end of widths keep Qt's default width.
    for (int i = 0; i < widths.size(); ++i)
        list->setColumnWidth(i, widths[i]);
    return list;
}

QString AskCSVSaveName(QWidget* parent, bool confirmOverwrite) {
    QFileDialog dialog(parent, QStringLiteral("Save"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The Qt option is the negative of the parameter, hence the inversion.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !confirmOverwrite);
    // Added only to a name typed without a suffix: "night" becomes "night.csv".
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.setNameFilters({QStringLiteral("CSV Files (*.csv)"), QStringLiteral("All Files (*)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

QString OpenAsWorkbook(const QString& folder, const QString& pattern,
                       const std::function<bool(const std::string&)>& write,
                       const std::function<bool(const QUrl&)>& open, IMessageSink& messages) {
    // The spreadsheet program opens the file in its own time, so the file must outlive this call;
    // it stays in the folder like an unsaved workbook would.
    QTemporaryFile file(QDir(folder).filePath(pattern));
    file.setAutoRemove(false);
    QString written;
    bool ok = file.open();
    if (ok) {
        // The unique name exists only after open has replaced the X's of the pattern, so it can't
        // be read earlier.
        written = file.fileName();
        // Closed first because write opens the file again by its name; closing doesn't delete it.
        file.close();
        // The && keeps a workbook that failed to write from being opened.
        ok = write(QFile::encodeName(written).toStdString()) && open(QUrl::fromLocalFile(written));
    }
    if (!ok)
        TaskMessage(messages, "Error", SpreadsheetErrorHeading, TMsgIcon::Error, mbOK,
                    SpreadsheetErrorText);
    return written;
}

} // namespace qv
