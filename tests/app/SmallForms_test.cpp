/*
 * Exercises the zoom and about dialogs and the help viewer through typed keys and clicks. The zoom
 * tests follow a number from the spin box to ZoomPercent(), including the clamping to 1 to 2400.
 * Help contexts tie the parts together: a dialog carries a number as a property, and F1 opens the
 * page for it in a single shared window.
 */
#include "app/AboutForm.h"
#include "app/ZoomForm.h"
#include "view/HelpViewer.h"
#include "view/KivSpin.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Types into the spin as a user would: focus, select all, type.
void TypeInto(TKivSpin* spin, const QString& text) {
    spin->setFocus();
    spin->selectAll();
    QTest::keyClicks(spin, text);
}

void ShowActive(QWidget& window) {
    window.show();
    window.activateWindow();
    // Focus events are delivered only in an active window, and both typing and the clamping on
    // leaving the spin depend on them.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

} // namespace

TEST(ZoomForm, StartsAt100AndKeepsTheValueBetweenShowings) {
    TfrmZoom form;
    EXPECT_EQ(form.windowTitle(), "Custom Zoom");
    EXPECT_EQ(form.property("helpContext").toInt(), 440);
    EXPECT_EQ(form.edtZoom->text(), "100.00");
    EXPECT_EQ(form.lblPercent->text(), "%");

    ShowActive(form);
    TypeInto(form.edtZoom, "250");
    QTest::mouseClick(form.btnOK, Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(form.ZoomPercent(), 250);

    ShowActive(form);
    // A number within the limits keeps the text as typed, 250 and not 250.00; a clamped one is
    // rewritten with two decimals, as the next test shows.
    EXPECT_EQ(form.edtZoom->text(), "250");
    QTest::keyClick(form.edtZoom, Qt::Key_Up); // one step of the increment
    EXPECT_DOUBLE_EQ(form.ZoomPercent(), 251);
    QTest::mouseClick(form.btnCancel, Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST(ZoomForm, ANumberBeyondTheLimitsIsClampedOnLeavingAndOnEnter) {
    TfrmZoom form;
    ShowActive(form);
    TypeInto(form.edtZoom, "5000");
    // The limit is not enforced while typing, so the text may pass it until the focus leaves or
    // Enter is pressed.
    EXPECT_EQ(form.edtZoom->text(), "5000");
    form.btnCancel->setFocus(); // leaving the spin clamps
    EXPECT_EQ(form.edtZoom->text(), "2400.00");
    EXPECT_DOUBLE_EQ(form.ZoomPercent(), 2400);

    // Enter presses OK while the spin keeps the focus: the zoom is clamped all the same.
    TypeInto(form.edtZoom, "0.5");
    QTest::keyClick(form.edtZoom, Qt::Key_Return);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(form.ZoomPercent(), 1);
    EXPECT_EQ(form.edtZoom->text(), "1.00");
}

TEST(AboutForm, ShowsTheProductAndTheFourPartVersion) {
    TfrmAbout form;
    EXPECT_EQ(form.property("helpContext").toInt(), 660);
    EXPECT_EQ(form.lblProduct->text(), "Quorvel Image 3.0 Pro");
    EXPECT_EQ(form.lblVersion->text(), "Ver: 3.0.0.0");
    form.show();
    QTest::mouseClick(form.btnOK, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
}

TEST(AboutForm, FourPartVersionFillsMissingPartsAndRejectsOtherText) {
    // One to four numeric parts are accepted and filled up with zeros, so 10.20 becomes 10.20.0.0.
    // A fifth part, a gap as in 3..1 or a letter rejects the whole text instead of keeping its
    // valid beginning.
    const std::pair<const char*, const char*> cases[] = {
        {"3.0.0", "3.0.0.0"},
        {"3", "3.0.0.0"},
        {"1.2.3.4", "1.2.3.4"},
        {"10.20", "10.20.0.0"},
        {"", ""},
        {"1.2.3.4.5", ""},
        {"3..1", ""},
        {"3.0-beta", ""},
        {"v3", ""},
        {"3.", ""},
    };
    for (const auto& [version, expected] : cases)
        EXPECT_EQ(FourPartVersion(version), expected) << version;
}

class HelpViewerTest : public ::testing::Test {
protected:
    void SetUp() override { SetHelpFolder(QStringLiteral(QV_HELP_SOURCE_DIR)); }
    // The folder outlives the fixture, so it is reset here; the HelpFolder test below depends on
    // finding the pages without it.
    void TearDown() override { SetHelpFolder({}); }

    static QString PageShown() {
        QTextBrowser* browser = HelpBrowser();
        // The browser may not exist yet, and it survives the closing of its window, so both are
        // checked before a page counts as shown.
        if (!browser || !browser->window()->isVisible()) return {};
        return browser->source().fileName();
    }
};

TEST_F(HelpViewerTest, ContextsOpenTheirPagesInOneReusedWindow) {
    ShowHelpContext(nullptr, 440);
    EXPECT_EQ(PageShown(), "zoom.html");
    QTextBrowser* first = HelpBrowser();
    EXPECT_FALSE(first->toPlainText().isEmpty());

    // A context without a page of its own falls back to the contents page.
    ShowHelpContext(nullptr, 987654);
    EXPECT_EQ(PageShown(), "index.html");
    ShowHelpContext(nullptr, 20);
    EXPECT_EQ(PageShown(), "main-window.html");
    ShowHelpContents(nullptr);
    EXPECT_EQ(PageShown(), "index.html");
    EXPECT_EQ(HelpBrowser(), first);
    // The window is shared between tests; left open, it would make PageShown() report this test's
    // page in the next one.
    first->window()->close();
}

TEST_F(HelpViewerTest, F1InADialogOpensItsPage) {
    TfrmZoom form;
    ShowActive(form);
    QTest::keyClick(&form, Qt::Key_F1);
    EXPECT_EQ(PageShown(), "zoom.html");
    HelpBrowser()->window()->close();
    form.close();
}

TEST_F(HelpViewerTest, AMissingFolderShowsAMessageInsteadOfAnEmptyWindow) {
    SetHelpFolder(QStringLiteral("/nonexistent/help"));
    ShowHelpContents(nullptr);
    ASSERT_NE(HelpBrowser(), nullptr);
    EXPECT_TRUE(HelpBrowser()->toPlainText().contains("could not be found"));
    HelpBrowser()->window()->close();
}

// The build copies the pages beside the programs, where the viewer finds them unaided.
TEST(HelpFolder, FindsTheShippedPagesBesideTheProgram) {
    ASSERT_TRUE(qEnvironmentVariableIsEmpty("QV_HELP_DIR"));
    EXPECT_TRUE(QFileInfo::exists(HelpFolder() + "/index.html")) << HelpFolder().toStdString();
}
