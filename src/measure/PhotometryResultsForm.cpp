/*
 * Shows the latest measured results in a tree list and hands one chosen row at a time to the
 * photometry report window. SetResults stores the image's file name together with its rows;
 * AddToReport later reads the cells back from the list and joins them with that name, so the two
 * must change together. The list is the sole store of the rows here, and deleting an item drops
 * its result without touching rows already in the report.
 */
#include "PhotometryResultsForm.h"

#include "PhotometryForm.h"
#include "PhotometryReportForm.h"
#include "ReportWindowParts.h"
#include "view/HelpViewer.h"
#include "view/SystemFont.h"

#include <QMenu>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <filesystem>

namespace qv {

TfrmPhotometryResults::TfrmPhotometryResults(TfrmPhotometryReport& report, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), FReport(report) {
    setObjectName(QStringLiteral("frmPhotometryResults"));
    setWindowTitle(QStringLiteral("Photometry"));
    ApplySystemFont(this);
    InstallHelpContext(this, PhotometryHelpContext);
    resize(860, 200);

    // The report's headings with the aperture's number for the file, and the note after them.
    QStringList columns{QStringLiteral("Aperture No")};
    // Starting at 1 swaps the report's first heading for the aperture's number and keeps the other
    // columns at their report positions.
    for (std::size_t i = 1; i < std::size(PhotometryHeadings); ++i)
        columns << QString::fromLatin1(PhotometryHeadings[i]);
    columns << QStringLiteral("Note");
    lstResults = CreateReportList(this, QStringLiteral("lstResults"), columns,
                                  QList<int>(columns.size(), 85));
    lstResults->setToolTip(QStringLiteral("Double click to add to report"));
    mnuResults = new QMenu(this);
    mnuResults->setObjectName(QStringLiteral("mnuResults"));
    mnuDelItem = mnuResults->addAction(QStringLiteral("Delete Item"));
    mnuDelAll = mnuResults->addAction(QStringLiteral("Delete All"));
    mnuResults->addSeparator();
    mnuAddToReport = mnuResults->addAction(QStringLiteral("Add to Report"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lstResults);

    // Deleting a QTreeWidgetItem also takes it out of its tree, so no separate removal is needed;
    // selectedItems returns a list of its own, which stays valid meanwhile.
    connect(mnuDelItem, &QAction::triggered, this,
            [this] { qDeleteAll(lstResults->selectedItems()); });
    connect(mnuDelAll, &QAction::triggered, lstResults, &QTreeWidget::clear);
    connect(mnuAddToReport, &QAction::triggered, this, &TfrmPhotometryResults::AddToReport);
    connect(lstResults, &QTreeWidget::itemDoubleClicked, this, &TfrmPhotometryResults::AddToReport);
    // A scroll area reports this position in viewport coordinates, so mapping from the list itself
    // would shift the menu by the header's height.
    connect(lstResults, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        mnuResults->popup(lstResults->viewport()->mapToGlobal(at));
    });
}

void TfrmPhotometryResults::SetResults(const std::vector<TPhotResultRow>& rows,
                                       const std::string& fileName) {
    FFileName = fileName;
    lstResults->clear();
    for (const TPhotResultRow& row : rows) {
        QStringList cells{QString::fromStdString(row.Number)};
        for (const std::string& text : row.Texts)
            cells << QString::fromStdString(text);
        cells << QString::fromStdString(row.Note);
        lstResults->addTopLevelItem(new QTreeWidgetItem(cells));
    }
}

void TfrmPhotometryResults::AddToReport() {
    const QList<QTreeWidgetItem*> selected = lstResults->selectedItems();
    if (selected.isEmpty()) return;
    TPhotResultTexts texts;
    // Column 0 holds the aperture's number, so text i comes from column i + 1.
    for (std::size_t i = 0; i < texts.size(); ++i)
        texts[i] = selected.first()->text(int(i) + 1).toStdString();
    FReport.AddRow(PhotReportRow(std::filesystem::path(FFileName).filename().string(), texts));
    FReport.show();
    FReport.raise();
}

} // namespace qv
