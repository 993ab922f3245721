#pragma once
// TfrmStatistics: the tool window that collects the statistics lines of the images the user asks
// about, kept on top of the main window and shown without being modal. The lines live only in
// the list; they can be saved as a CSV file or opened as a workbook in the spreadsheet program.
#include "StatisticsReport.h"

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
class TFImage;

constexpr int StatisticsHelpContext = 530;

class TfrmStatistics : public QWidget {
    Q_OBJECT
public:
    explicit TfrmStatistics(IMessageSink& messages, QWidget* parent = nullptr);

    // Appends the whole image's lines, numbers in the user's decimal separator.
    void AddImage(const TFImage& image);
    TReport Lines() const;

    // Writes the report as CSV to a file; the file name comes from ChooseSaveName when empty.
    void SaveReport(const QString& fileName);
    // Writes the workbook to a file of its own in WorkbookFolder and opens it.
    void SendToSpreadsheet();
    // The temporary folder unless changed.
    QString WorkbookFolder;
    // The workbook written by the last export.
    const QString& WorkbookName() const { return FWorkbookName; }

    // The save dialog: an empty name cancels. Replaceable so that tests need no native dialog.
    std::function<QString()> ChooseSaveName;
    // Opens a file in the desktop's program for it; false when nothing opened it.
    std::function<bool(const QUrl&)> OpenDocument;

    QToolBar* ToolBar1;
    QToolButton* btnSave;
    QToolButton* btnExcel;
    QToolButton* btnDelItem;
    QToolButton* btnDelAll;
    QTreeWidget* lstStatistics;
    QMenu* mnuReport;
    QAction* mnuDelItem;
    QAction* mnuDelAll;

private:
    QToolButton* AddButton(const QString& name, QStyle::StandardPixmap icon, const QString& hint);
    QString AskSaveName();
    void DeleteItem();
    void DeleteAll();

    IMessageSink& FMessages;
    QString FWorkbookName;
};

} // namespace qv
