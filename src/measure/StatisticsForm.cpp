#include "StatisticsForm.h"

#include "ReportWorkbook.h"
#include "core/errors.h"
#include "view/HelpViewer.h"
#include "view/SystemFont.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLocale>
#include <QMenu>
#include <QTemporaryFile>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace qv {
namespace {

const char* const Columns[] = {"Image",   "Chan.",   "Size", "BPP",
                               "Minimum", "Maximum", "Mean", "Std. Dev."};
constexpr int ColumnWidths[] = {150, 75, 125, 75, 75, 75, 75, 75};

const char* const DeleteAllQuestion = "Are you sure you want to delete all items in this report?";
const char* const SpreadsheetErrorHeading = "Error Establishing Communication";
const char* const SpreadsheetErrorText =
    "There was an error establishing communication with Microsoft Excel.  Please make sure "
    "Microsoft Excel is installed correctly on this computer.";

QTreeWidget* CreateList(QWidget* parent) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QStringLiteral("lstStatistics"));
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setAllColumnsShowFocus(true);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    QStringList headings;
    for (const char* column : Columns)
        headings << QString::fromLatin1(column);
    list->setHeaderLabels(headings);
    for (int i = 0; i < int(std::size(ColumnWidths)); ++i)
        list->setColumnWidth(i, ColumnWidths[i]);
    return list;
}

} // namespace

TfrmStatistics::TfrmStatistics(IMessageSink& messages, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), FMessages(messages) {
    setObjectName(QStringLiteral("frmStatistics"));
    setWindowTitle(QStringLiteral("Statistics"));
    ApplySystemFont(this);
    InstallHelpContext(this, StatisticsHelpContext);
    resize(760, 250);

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

    lstStatistics = CreateList(this);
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

    WorkbookFolder = QDir::tempPath();
    ChooseSaveName = [this] { return AskSaveName(); };
    OpenDocument = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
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

// A hint "Short|Long": the short part is the tool tip, the long one goes to the status line.
QToolButton* TfrmStatistics::AddButton(const QString& name, QStyle::StandardPixmap icon,
                                       const QString& hint) {
    auto* button = new QToolButton(ToolBar1);
    button->setObjectName(name);
    button->setIcon(style()->standardIcon(icon));
    button->setToolTip(hint.section(QLatin1Char('|'), 0, 0));
    button->setStatusTip(hint.section(QLatin1Char('|'), 1));
    ToolBar1->addWidget(button);
    return button;
}

void TfrmStatistics::AddImage(const TFImage& image) {
    const std::string separator = QLocale().decimalPoint().toStdString();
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
        TReportLine& line = report.emplace_back();
        for (int c = 0; c < int(line.size()); ++c)
            line[c] = item->text(c).toStdString();
    }
    return report;
}

QString TfrmStatistics::AskSaveName() {
    QFileDialog dialog(this, QStringLiteral("Save"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The report replaces a file of the chosen name without a question.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.setNameFilters({QStringLiteral("CSV Files (*.csv)"), QStringLiteral("All Files (*)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

void TfrmStatistics::SaveReport(const QString& fileName) {
    const QString name = fileName.isEmpty() ? ChooseSaveName() : fileName;
    if (name.isEmpty()) return;
    // A write fault stays silent: the file keeps what was written.
    SaveReportCSV(Lines(), QFile::encodeName(name).toStdString());
}

void TfrmStatistics::SendToSpreadsheet() {
    // The spreadsheet program opens the file in its own time, so the file must outlive this call;
    // it stays in the temporary folder like an unsaved workbook would.
    QTemporaryFile file(
        QDir(WorkbookFolder).filePath(QStringLiteral("Quorvel Image Statistics XXXXXX.xlsx")));
    file.setAutoRemove(false);
    bool ok = file.open();
    if (ok) {
        FWorkbookName = file.fileName();
        file.close();
        ok = WriteReportWorkbook(Lines(), QFile::encodeName(FWorkbookName).toStdString()) &&
             OpenDocument(QUrl::fromLocalFile(FWorkbookName));
    }
    if (!ok)
        TaskMessage(FMessages, "Error", SpreadsheetErrorHeading, TMsgIcon::Error, mbOK,
                    SpreadsheetErrorText);
}

void TfrmStatistics::DeleteItem() {
    qDeleteAll(lstStatistics->selectedItems());
}

void TfrmStatistics::DeleteAll() {
    const TMessage question{TMsgIcon::Confirmation, "", "", DeleteAllQuestion, mbYes | mbNo};
    if (FMessages.Show(question) == mbYes) lstStatistics->clear();
}

} // namespace qv
