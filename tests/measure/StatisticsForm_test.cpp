// The Statistics window through its own controls: lines added per image, deleting one or all,
// saving as CSV and the spreadsheet export with its failure message.
#include "measure/StatisticsForm.h"

#include "MeasureImages.h"
#include "app/MainWindowFixture.h"
#include "core/errors.h"
#include "support/TempDir.h"

#include <QAction>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

using namespace qv;
using namespace qv::test;

namespace {

// Drives the statistics window by clicking its buttons and triggering its menu actions, then
// checks the list, the recorded messages and the files written. Tests get their window from
// NewForm, which also replaces the message sink, so the recorded messages start from none with
// each window. The sink's fixed answer decides what a confirmation returns. File names and the
// opening of documents go through replaceable functions of the form, except in the one test that
// uses the real save dialog.
class StatisticsFormTest : public ::testing::Test {
protected:
    // The form answers its confirmation with answer; it holds a grey line then three colour lines.
    std::unique_ptr<TfrmStatistics> NewForm(int answer = mbOK) {
        // The form is built on this sink, so a form from an earlier call should be gone before the
        // sink is replaced.
        Messages = std::make_unique<TRecordingSink>(answer);
        auto form = std::make_unique<TfrmStatistics>(*Messages);
        // Both images are destroyed when this method returns, so the tests read the form's lines
        // after their images are gone.
        TFImage grey(*Messages), colour(*Messages);
        // Samples 1 and 3 have mean 2 and deviation 1.000, the root of (1 + 1) / 2. Dividing by
        // one less than the count would give 1.414 instead.
        MakeImage(
            grey, 2, 1, 16, [](int x, int, int) { return x == 0 ? 1 : 3; }, "/a/grey.tif");
        // Each channel is constant at 0, 10 or 20, so a mean tells which channel a line belongs to
        // and every deviation is 0.
        MakeImage(
            colour, 4, 3, 24, [](int, int, int c) { return 10 * c; }, "/b/colour.png");
        form->AddImage(grey);
        form->AddImage(colour);
        return form;
    }
    // Joins name and channel, which is enough to tell the four lines apart and to check their
    // order.
    static QStringList FirstCells(const TfrmStatistics& form) {
        QStringList cells;
        for (int i = 0; i < form.lstStatistics->topLevelItemCount(); ++i)
            cells << form.lstStatistics->topLevelItem(i)->text(0) + "/" +
                         form.lstStatistics->topLevelItem(i)->text(1);
        return cells;
    }

    // Held by the fixture because the form goes on using it after NewForm returns; a test's local
    // form is destroyed before the fixture's members.
    std::unique_ptr<TRecordingSink> Messages;
    TTempDir Files;
};

const QStringList AllLines = {"grey.tif/*", "colour.png/R", "colour.png/G", "colour.png/B"};

} // namespace

TEST_F(StatisticsFormTest, ToolWindowListsOneLinePerImageChannel) {
    auto form = NewForm();
    EXPECT_EQ(form->windowTitle(), "Statistics");
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(form->property("helpContext").toInt(), 530);
    const QStringList headings = {"Image",   "Chan.",   "Size", "BPP",
                                  "Minimum", "Maximum", "Mean", "Std. Dev."};
    QTreeWidgetItem* header = form->lstStatistics->headerItem();
    for (int i = 0; i < headings.size(); ++i)
        EXPECT_EQ(header->text(i), headings[i]);
    EXPECT_EQ(form->lstStatistics->columnWidth(0), 150);
    EXPECT_EQ(form->lstStatistics->columnWidth(2), 125);

    EXPECT_EQ(FirstCells(*form), AllLines);
    const TReportLine grey = form->Lines()[0];
    EXPECT_EQ(grey,
              (TReportLine{"grey.tif", "*", "2 x 1", "16", "1.000", "3.000", "2.000", "1.000"}));
    EXPECT_EQ(form->Lines()[3][3], "24");
    EXPECT_EQ(form->Lines()[3][6], "20.000");
    EXPECT_EQ(form->btnExcel->toolTip(), "Send to Excel");
    EXPECT_EQ(form->btnExcel->statusTip(), "Send data to Microsoft Excel");
}

TEST_F(StatisticsFormTest, DeleteItemRemovesOnlyTheSelectedLine) {
    auto form = NewForm();
    form->btnDelItem->click(); // nothing selected: nothing happens
    EXPECT_EQ(FirstCells(*form), AllLines);
    form->lstStatistics->setCurrentItem(form->lstStatistics->topLevelItem(1));
    form->btnDelItem->click();
    EXPECT_EQ(FirstCells(*form), (QStringList{"grey.tif/*", "colour.png/G", "colour.png/B"}));
    // The list has already shrunk, so index 2 is now the blue line, which was at 3 to begin with.
    form->lstStatistics->setCurrentItem(form->lstStatistics->topLevelItem(2));
    form->mnuDelItem->trigger();
    EXPECT_EQ(FirstCells(*form), (QStringList{"grey.tif/*", "colour.png/G"}));
    // Deleting a single line asks no confirmation, unlike deleting all.
    EXPECT_TRUE(Messages->Messages().empty());
}

TEST_F(StatisticsFormTest, DeleteAllAsksFirstAndClearsOnlyOnYes) {
    // Each answer gets a new form and sink, so exactly one question must be recorded on each pass.
    for (const int answer : {mbNo, mbYes}) {
        auto form = NewForm(answer);
        form->btnDelAll->click();
        ASSERT_EQ(Messages->Messages().size(), 1u);
        const TMessage& question = Messages->Messages()[0];
        EXPECT_EQ(question.Text, "Are you sure you want to delete all items in this report?");
        EXPECT_EQ(question.Icon, TMsgIcon::Confirmation);
        EXPECT_EQ(question.Buttons, mbYes | mbNo);
        EXPECT_EQ(FirstCells(*form), answer == mbYes ? QStringList() : AllLines);
    }
    // The menu action must clear the list as the button does when the answer is yes.
    auto form = NewForm(mbYes);
    form->mnuDelAll->trigger();
    EXPECT_EQ(form->lstStatistics->topLevelItemCount(), 0);
}

TEST_F(StatisticsFormTest, SaveWritesTheChosenFileAndCancelWritesNothing) {
    auto form = NewForm();
    const std::string name = Files.File("report.csv");
    QString chosen;
    // The lambda captures chosen by reference, so the first click sees an empty name, which counts
    // as cancelling, and the second sees the real path.
    form->ChooseSaveName = [&] { return chosen; };
    form->btnSave->click();
    EXPECT_FALSE(std::filesystem::exists(name));
    chosen = QString::fromStdString(name);
    form->btnSave->click();
    // Lines are written in list order without headings, each ending in CR LF.
    EXPECT_EQ(ReadAll(name), "grey.tif,*,2 x 1,16,1.000,3.000,2.000,1.000\r\n"
                             "colour.png,R,4 x 3,24,0.000,0.000,0.000,0.000\r\n"
                             "colour.png,G,4 x 3,24,10.000,10.000,10.000,0.000\r\n"
                             "colour.png,B,4 x 3,24,20.000,20.000,20.000,0.000\r\n");
}

// Through the real save dialog: an existing file of the chosen name is replaced, and nothing asks
// first.
TEST_F(StatisticsFormTest, SaveReplacesAnExistingFileWithoutAQuestion) {
    auto form = NewForm();
    const std::string name = Files.File("old.csv");
    WriteAll(name, "old contents\n");
    bool asked = false;
    // A question would show inside accept(); this answers it.
    QTimer watch;
    // The timer can fire while the dialog runs its own event loop inside the click. Answering the
    // box keeps the test from hanging, and the flag still makes it fail.
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* box = VisibleTopLevel<QMessageBox>()) {
            asked = true;
            box->button(QMessageBox::Yes)->click();
        }
    });
    watch.start();
    // Has to be set up before the click, since the checks after the click expect the save to be
    // finished.
    AcceptNextFileDialog(
        [&](QFileDialog* dialog) { dialog->selectFile(QString::fromStdString(name)); });
    form->btnSave->click();
    EXPECT_FALSE(asked);
    // Nine characters are enough to show that the file starts with the report and not with the old
    // text.
    EXPECT_EQ(ReadAll(name).substr(0, 9), "grey.tif,");
}

TEST_F(StatisticsFormTest, ExcelOpensTheWrittenWorkbookOrReportsTheFailure) {
    auto form = NewForm();
    form->WorkbookFolder = QString::fromStdString(Files.Path().string());
    QUrl opened;
    // Records the address and reports success, so no other program is started by the test.
    form->OpenDocument = [&](const QUrl& url) {
        opened = url;
        return true;
    };
    form->btnExcel->click();
    EXPECT_TRUE(Messages->Messages().empty());
    ASSERT_TRUE(opened.isLocalFile());
    EXPECT_EQ(opened.toLocalFile(), form->WorkbookName());
    EXPECT_TRUE(form->WorkbookName().startsWith(form->WorkbookFolder));
    EXPECT_TRUE(form->WorkbookName().endsWith(".xlsx"));
    // An xlsx file is a zip package, and those begin with the letters PK.
    EXPECT_EQ(ReadAll(form->WorkbookName().toStdString()).substr(0, 2), "PK");

    // Here the workbook can still be written, but the opener reports failure, which must give the
    // error message and leave the four lines in the list.
    form->OpenDocument = [](const QUrl&) { return false; };
    form->btnExcel->click();
    ASSERT_EQ(Messages->Messages().size(), 1u);
    const TMessage& error = Messages->Messages()[0];
    EXPECT_EQ(error.Title, "Error");
    EXPECT_EQ(error.Heading, "Error Establishing Communication");
    EXPECT_EQ(error.Text, "There was an error establishing communication with Microsoft Excel.  "
                          "Please make sure Microsoft Excel is installed correctly on this "
                          "computer.");
    EXPECT_EQ(error.Icon, TMsgIcon::Error);
    EXPECT_EQ(error.Buttons, mbOK);
    EXPECT_EQ(form->lstStatistics->topLevelItemCount(), 4);

    // A workbook that cannot be written is never handed to the opener.
    bool asked = false;
    // The assignment is also the return value: a call would set the flag and report success.
    form->OpenDocument = [&](const QUrl&) { return asked = true; };
    form->WorkbookFolder = QString::fromStdString(Files.File("missing"));
    form->btnExcel->click();
    EXPECT_FALSE(asked);
    // The sink still holds the message from the failed opening, so the failed write brings the
    // total to two, under the same heading.
    ASSERT_EQ(Messages->Messages().size(), 2u);
    EXPECT_EQ(Messages->Messages()[1].Heading, "Error Establishing Communication");
}
