/*
 * Keeps the photometry report as the rows of a list widget and saves, exports or charts them. The
 * widget itself is the store: AddRow puts texts in, Rows reads them back for the CSV file and the
 * workbook, and deleting an item is all it takes to drop a row. CreateChart parses the magnitude
 * column into numbers again and hands them to the chart window. That window and the message sink
 * are held by reference, so both must outlive this one.
 */
#include "PhotometryReportForm.h"

#include "PhotometryChartForm.h"
#include "PhotometryForm.h"
#include "ReportWindowParts.h"
#include "core/errors.h"
#include "view/HelpViewer.h"
#include "view/SystemFont.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QLocale>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace qv {
namespace {

// A magnitude text as written in the list, in the user's decimal separator.
bool MagnitudeOf(const QString& text, double& value) {
    bool ok = false;
    value = QLocale().toDouble(text, &ok);
    if (!ok) value = text.toDouble(&ok);
    return ok;
}

} // namespace

TfrmPhotometryReport::TfrmPhotometryReport(IMessageSink& messages, TfrmPhotometryChart& chart,
                                           QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), FMessages(messages), FChart(chart) {
    setObjectName(QStringLiteral("frmPhotometryReport"));
    setWindowTitle(QStringLiteral("Photometry Report"));
    ApplySystemFont(this);
    InstallHelpContext(this, PhotometryHelpContext);
    resize(860, 250);

    // AddButton puts its buttons into ToolBar1, so the bar comes first.
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    btnSave = AddButton(QStringLiteral("btnSave"), QStyle::SP_DialogSaveButton,
                        QStringLiteral("Save|Save data as a CSV file"));
    btnExcel = AddButton(QStringLiteral("btnExcel"), QStyle::SP_FileDialogDetailedView,
                         QStringLiteral("Send to Excel|Send data to Microsoft Excel"));
    btnDelItem = AddButton(QStringLiteral("btnDelItem"), QStyle::SP_DialogDiscardButton,
                           QStringLiteral("Delete Item|Delete an item from the report"));
    btnDelAll = AddButton(QStringLiteral("btnDelAll"), QStyle::SP_TrashIcon,
                          QStringLiteral("Delete All|Delete all items from the report"));
    btnChart = AddButton(QStringLiteral("btnChart"), QStyle::SP_FileDialogContentsView,
                         QStringLiteral("Create Chart|Create a chart showing the magnitudes"));

    QStringList columns;
    // The workbook uses the same headings, so the list and the exported sheet have equal columns.
    for (const char* heading : PhotometryHeadings)
        columns << QString::fromLatin1(heading);
    QList<int> widths(columns.size(), 85);
    widths[0] = 125;
    lstPhotReport = CreateReportList(this, QStringLiteral("lstPhotReport"), columns, widths);
    mnuReport = new QMenu(this);
    mnuReport->setObjectName(QStringLiteral("mnuReport"));
    mnuDelItem = mnuReport->addAction(QStringLiteral("Delete Item"));
    mnuDelAll = mnuReport->addAction(QStringLiteral("Delete All"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(lstPhotReport);

    WorkbookFolder = QDir::tempPath();
    // SaveReport asks for its name through this member and SendToSpreadsheet passes OpenDocument
    // on, so replacing either one changes what those methods do from then on.
    ChooseSaveName = [this] { return AskCSVSaveName(this, true); };
    OpenDocument = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    // The empty name makes SaveReport ask for one.
    connect(btnSave, &QToolButton::clicked, this, [this] { SaveReport({}); });
    connect(btnExcel, &QToolButton::clicked, this, &TfrmPhotometryReport::SendToSpreadsheet);
    connect(btnDelItem, &QToolButton::clicked, this, &TfrmPhotometryReport::DeleteItem);
    connect(btnDelAll, &QToolButton::clicked, lstPhotReport, &QTreeWidget::clear);
    connect(btnChart, &QToolButton::clicked, this, &TfrmPhotometryReport::CreateChart);
    connect(mnuDelItem, &QAction::triggered, this, &TfrmPhotometryReport::DeleteItem);
    connect(mnuDelAll, &QAction::triggered, lstPhotReport, &QTreeWidget::clear);
    // A scroll area such as this list reports the position in viewport coordinates. Mapping it
    // from the list itself would put the menu off by the height of the header.
    connect(lstPhotReport, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        mnuReport->popup(lstPhotReport->viewport()->mapToGlobal(at));
    });
}

QToolButton* TfrmPhotometryReport::AddButton(const QString& name, QStyle::StandardPixmap icon,
                                             const QString& hint) {
    return AddReportButton(ToolBar1, name, icon, hint);
}

void TfrmPhotometryReport::AddRow(const TPhotReportRow& row) {
    QStringList cells;
    for (const std::string& cell : row)
        cells << QString::fromStdString(cell);
    // The list takes ownership of the item, and clearing the list deletes it.
    lstPhotReport->addTopLevelItem(new QTreeWidgetItem(cells));
}

// Rebuilds the report in list order from the texts shown, cell c from column c, so rows deleted by
// the user are gone from it as well.
TPhotReport TfrmPhotometryReport::Rows() const {
    TPhotReport rows;
    for (int i = 0; i < lstPhotReport->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = lstPhotReport->topLevelItem(i);
        TPhotReportRow& row = rows.emplace_back();
        for (int c = 0; c < int(row.size()); ++c)
            row[std::size_t(c)] = item->text(c).toStdString();
    }
    return rows;
}

void TfrmPhotometryReport::SaveReport(const QString& fileName) {
    const QString name = fileName.isEmpty() ? ChooseSaveName() : fileName;
    // An empty name at this point means that none was chosen, and nothing is written.
    if (name.isEmpty()) return;
    // encodeName converts the name to the bytes that the file system expects, which toStdString
    // alone would not do for every locale.
    SavePhotometryCSV(Rows(), QFile::encodeName(name).toStdString());
}

void TfrmPhotometryReport::SendToSpreadsheet() {
    const TPhotReport rows = Rows();
    const QString written = OpenAsWorkbook(
        WorkbookFolder, QStringLiteral("Quorvel Image Photometry XXXXXX.xlsx"),
        [&](const std::string& name) { return WritePhotometryWorkbook(rows, name); }, OpenDocument,
        FMessages);
    // An empty result leaves the name of the last workbook written in place.
    if (!written.isEmpty()) FWorkbookName = written;
}

void TfrmPhotometryReport::CreateChart() {
    QList<double> magnitudes;
    for (int i = 0; i < lstPhotReport->topLevelItemCount(); ++i) {
        // Column 3 is "Magnitude", after File, CX and CY.
        const QString text = lstPhotReport->topLevelItem(i)->text(3);
        double m = 0;
        // One text that is no number, such as "-", ends the whole attempt. SetMagnitudes is
        // reached only after every row has been read, so the chart window then keeps its earlier
        // points.
        if (!MagnitudeOf(text, m)) {
            const std::string message = "'" + text.toStdString() + "' is not a valid magnitude.";
            TaskMessage(FMessages, "Error", "Create Chart", TMsgIcon::Error, mbOK, message);
            return;
        }
        magnitudes << m;
    }
    // An empty report gets here too: it clears the chart's points, and the window is still shown.
    FChart.SetMagnitudes(magnitudes);
    FChart.show();
    // Calling show does nothing for a window that is already visible, so raise brings it to the
    // front.
    FChart.raise();
}

void TfrmPhotometryReport::DeleteItem() {
    // Deleting a QTreeWidgetItem also removes it from its list. selectedItems returns a separate
    // list of pointers, so the deletions do not disturb the loop, and with nothing selected
    // nothing happens.
    qDeleteAll(lstPhotReport->selectedItems());
}

} // namespace qv
