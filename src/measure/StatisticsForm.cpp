/*
 * Collects the statistics of images as rows of text and lets the user delete, save or export them.
 * AddImage appends the lines computed for an image, and the list widget is then the only store:
 * Lines reads the cells back whenever a CSV file or workbook is wanted, so both hold exactly the
 * rows still shown. Tool buttons and the context menu lead to the same methods. The dialog and the
 * desktop are reached through replaceable functions, and questions and errors go through the
 * message sink.
 */
#include "StatisticsForm.h"

#include "ReportWindowParts.h"
#include "ReportWorkbook.h"
#include "core/errors.h"
#include "view/HelpViewer.h"
#include "view/SystemFont.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QHeaderView>
#include <QLocale>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace qv {
namespace {

// The order must follow the cells of a TReportLine, since AddImage and Lines match cells to
// columns by position alone.
const char* const Columns[] = {"Image",   "Chan.",   "Size", "BPP",
                               "Minimum", "Maximum", "Mean", "Std. Dev."};
// One width per heading, in the same order; together they take 725 of the window's 760 pixels.
constexpr int ColumnWidths[] = {150, 75, 125, 75, 75, 75, 75, 75};

const char* const DeleteAllQuestion = "Are you sure you want to delete all items in this report?";

} // namespace

TfrmStatistics::TfrmStatistics(IMessageSink& messages, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), FMessages(messages) {
    setObjectName(QStringLiteral("frmStatistics"));
    setWindowTitle(QStringLiteral("Statistics"));
    ApplySystemFont(this);
    InstallHelpContext(this, StatisticsHelpContext);
    resize(760, 250);

    // Must exist before the first AddButton call, which places its button on this bar.
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    btnSave = AddButton(QStringLiteral("btnSave"), QStyle::SP_DialogSaveButton,
                        QStringLiteral("Save|Save data as a CSV file"));
    ToolBar1->addSeparator();
    btnExcel = AddButton(QStringLiteral("btnExcel"), QStyle::SP_FileDialogDetailedView,
                         QStringLiteral("Send to Excel|Send data to Microsoft Excel"));
    ToolBar1->addSeparator();
    btnDelItem = AddButton(QStringLiteral("btnDelItem"), QStyle::SP_DialogDiscardButton,
                           QStringLiteral("Delete Item|Delete an item from the report"));
    btnDelAll = AddButton(QStringLiteral("btnDelAll"), QStyle::SP_TrashIcon,
                          QStringLiteral("Delete All|Delete all items from the report"));

    QStringList headings;
    for (const char* column : Columns)
        headings << QString::fromLatin1(column);
    lstStatistics = CreateReportList(this, QStringLiteral("lstStatistics"), headings,
                                     QList<int>(std::begin(ColumnWidths), std::end(ColumnWidths)));
    mnuReport = new QMenu(this);
    mnuReport->setObjectName(QStringLiteral("mnuReport"));
    mnuDelItem = mnuReport->addAction(QStringLiteral("&Delete Item"));
    mnuDelItem->setObjectName(QStringLiteral("mnuDelItem"));
    mnuDelAll = mnuReport->addAction(QStringLiteral("Delete &All"));
    mnuDelAll->setObjectName(QStringLiteral("mnuDelAll"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(lstStatistics);

    // Defaults that may be replaced after construction: the handlers read these members when they
    // run, so a new folder or function takes effect at the next save or export.
    WorkbookFolder = QDir::tempPath();
    ChooseSaveName = [this] { return AskSaveName(); };
    OpenDocument = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    // The empty name makes SaveReport ask for one.
    connect(btnSave, &QToolButton::clicked, this, [this] { SaveReport({}); });
    connect(btnExcel, &QToolButton::clicked, this, &TfrmStatistics::SendToSpreadsheet);
    connect(btnDelItem, &QToolButton::clicked, this, &TfrmStatistics::DeleteItem);
    connect(btnDelAll, &QToolButton::clicked, this, &TfrmStatistics::DeleteAll);
    connect(mnuDelItem, &QAction::triggered, this, &TfrmStatistics::DeleteItem);
    connect(mnuDelAll, &QAction::triggered, this, &TfrmStatistics::DeleteAll);
    connect(lstStatistics, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        mnuReport->popup(lstStatistics->viewport()->mapToGlobal(at));
    });
}

QToolButton* TfrmStatistics::AddButton(const QString& name, QStyle::StandardPixmap icon,
                                       const QString& hint) {
    return AddReportButton(ToolBar1, name, icon, hint);
}

void TfrmStatistics::AddImage(const TFImage& image) {
    // The decimal sign of the application's default locale, such as a comma for German, so that
    // the figures read as the user expects.
    const std::string separator = QLocale().decimalPoint().toStdString();
    // An image can yield several lines; each becomes a row at the end of the list, and earlier
    // rows stay even if the same image is added again.
    for (const TReportLine& line : ImageReportLines(image, separator, FMessages)) {
        QStringList cells;
        for (const std::string& cell : line)
            cells << QString::fromStdString(cell);
        lstStatistics->addTopLevelItem(new QTreeWidgetItem(cells));
    }
}

TReport TfrmStatistics::Lines() const {
    TReport report;
    for (int i = 0; i < lstStatistics->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = lstStatistics->topLevelItem(i);
        // The reference stays valid while the cells are filled, because the report doesn't grow
        // again until the next turn. The line's own size sets how many columns are read.
        TReportLine& line = report.emplace_back();
        for (int c = 0; c < int(line.size()); ++c)
            line[c] = item->text(c).toStdString();
    }
    return report;
}

QString TfrmStatistics::AskSaveName() {
    // The report replaces a file of the chosen name without a question.
    return AskCSVSaveName(this, false);
}

void TfrmStatistics::SaveReport(const QString& fileName) {
    // Only an empty name brings up the dialog; a given one is used as it stands. If the result is
    // still empty, the user cancelled and nothing is written.
    const QString name = fileName.isEmpty() ? ChooseSaveName() : fileName;
    if (name.isEmpty()) return;
    // A write fault stays silent: the file keeps what was written.
    SaveReportCSV(Lines(), QFile::encodeName(name).toStdString());
}

void TfrmStatistics::SendToSpreadsheet() {
    // Taken once before the export. The callback below holds it by reference, which is sound
    // because OpenAsWorkbook calls it before returning.
    const TReport lines = Lines();
    const QString written = OpenAsWorkbook(
        WorkbookFolder, QStringLiteral("Quorvel Image Statistics XXXXXX.xlsx"),
        [&](const std::string& name) { return WriteReportWorkbook(lines, name); }, OpenDocument,
        FMessages);
    // When no file could be created, the name of the previous workbook is kept.
    if (!written.isEmpty()) FWorkbookName = written;
}

void TfrmStatistics::DeleteItem() {
    // Runs without a question, unlike DeleteAll, and does nothing when no row is selected.
    // Deleting the item also removes its row from the list.
    qDeleteAll(lstStatistics->selectedItems());
}

void TfrmStatistics::DeleteAll() {
    const TMessage question{TMsgIcon::Confirmation, "", "", DeleteAllQuestion, mbYes | mbNo};
    // Any answer other than Yes leaves the rows alone. The question comes up for an empty list
    // too.
    if (FMessages.Show(question) == mbYes) lstStatistics->clear();
}

} // namespace qv
