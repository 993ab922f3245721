// A changed image is never lost without asking: closing the window, opening another file, Next and
// Paste ask Save / Discard / Cancel through the real message box.
#include "MainWindowFixture.h"

#include <QAction>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

using namespace qv;
using namespace qv::test;

namespace {

// While it lives, answers the unsaved-changes question with the button given, counting the times
// it was asked.
class TAnswer {
public:
    explicit TAnswer(QMessageBox::StandardButton button) {
        FTimer.setInterval(5);
        QObject::connect(&FTimer, &QTimer::timeout, [this, button] {
            if (auto* box = VisibleTopLevel<QMessageBox>("SaveChangesBox")) {
                ++Asked;
                Text = box->text().toStdString();
                box->button(button)->click();
            }
        });
        FTimer.start();
    }
    int Asked = 0;
    std::string Text;

private:
    QTimer FTimer;
};

class MainUnsavedTest : public MainWindowTest {
protected:
    // An RGB24 image opened and flipped: changed, not saved.
    TfrmMain& ChangedImage() {
        TfrmMain& w = OpenKind(TKindFile::RGB24, "colour.png");
        Corner = w.Image()->GetPixel24(0, 0);
        w.Action("acnImageFlipHorz")->trigger();
        EXPECT_NE(w.Image()->GetPixel24(0, 0), Corner);
        Flipped = w.Image()->GetPixel24(0, 0);
        return w;
    }
    TBGR Corner, Flipped;
};

} // namespace

TEST_F(MainUnsavedTest, ClosingAChangedImageAsksAndCancelKeepsEverything) {
    TfrmMain& w = OpenKind(TKindFile::RGB24, "colour.png");
    {
        TAnswer answer(QMessageBox::Cancel);
        w.close(); // nothing changed: no question
        EXPECT_EQ(answer.Asked, 0);
        EXPECT_FALSE(w.isVisible());
    }
    TfrmMain& changed = ChangedImage();
    {
        TAnswer answer(QMessageBox::Cancel);
        changed.close();
        EXPECT_EQ(answer.Asked, 1);
        EXPECT_EQ(answer.Text, "Do you want to save the changes to colour.png?");
        EXPECT_TRUE(changed.isVisible());
        EXPECT_EQ(changed.Image()->GetPixel24(0, 0), Flipped);
    }
    {
        TAnswer answer(QMessageBox::Discard);
        changed.close();
        EXPECT_EQ(answer.Asked, 1);
        EXPECT_FALSE(changed.isVisible());
    }
}

// Save goes through the save dialog; the window closes once the file is written, and stays when
// the save dialog is cancelled.
TEST_F(MainUnsavedTest, SaveFromTheQuestionWritesTheFileBeforeClosing) {
    TfrmMain& w = ChangedImage();
    const std::string target = Files.File("kept.png");
    {
        TAnswer answer(QMessageBox::Save);
        WhenShown<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
        w.close();
        EXPECT_EQ(answer.Asked, 1);
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(w.Modified());
    }
    {
        TAnswer answer(QMessageBox::Save);
        AcceptNextFileDialog([&](QFileDialog* dialog) {
            dialog->selectFile(QString::fromStdString(target));
        });
        w.close();
        EXPECT_EQ(answer.Asked, 1);
        EXPECT_FALSE(w.isVisible());
    }
    TFImage saved(Messages);
    ASSERT_GE(saved.LoadFromFile(target), 0);
    EXPECT_EQ(saved.GetPixel24(0, 0), Flipped);
}

TEST_F(MainUnsavedTest, OpeningAnotherFileOrSteppingAsksFirst) {
    TfrmMain& w = ChangedImage();
    const std::string first = w.CurrentName();
    const std::string other = Files.File("other.png");
    MakeImageFile(TKindFile::RGB24, other, 5, 5);
    for (const char* command : {"open", "next", "previous"}) {
        SCOPED_TRACE(command);
        TAnswer answer(QMessageBox::Cancel);
        if (std::string(command) == "open")
            w.OpenImage(other);
        else
            w.Action(std::string(command) == "next" ? "acnImageNext" : "acnImagePrevious")
                ->trigger();
        EXPECT_EQ(answer.Asked, 1);
        EXPECT_EQ(w.CurrentName(), first);
        EXPECT_EQ(w.Image()->GetPixel24(0, 0), Flipped);
    }
    {
        TAnswer answer(QMessageBox::Discard);
        w.OpenImage(other);
        EXPECT_EQ(answer.Asked, 1);
        EXPECT_EQ(w.CurrentName(), other);
        EXPECT_FALSE(w.Modified());
    }
    {
        TAnswer answer(QMessageBox::Cancel);
        w.OpenImage(first); // the new image is unchanged: straight in
        EXPECT_EQ(answer.Asked, 0);
        EXPECT_EQ(w.CurrentName(), first);
        EXPECT_EQ(w.Image()->GetPixel24(0, 0), Corner); // the changes were discarded
    }
}

// What counts as a change: every command that writes pixels or replaces them with a result;
// opening and saving start afresh; a pasted image is held in no file.
TEST_F(MainUnsavedTest, ChangesAreThoseSinceTheLastOpenOrSave) {
    TfrmMain& w = OpenKind(TKindFile::Grey16, "grey.fits");
    EXPECT_FALSE(w.Modified());
    w.Action("acnImageFlipVert")->trigger();
    EXPECT_TRUE(w.Modified());
    ASSERT_TRUE(w.SaveImageAs(Files.File("saved.fits")));
    EXPECT_FALSE(w.Modified());
    w.Action("acnEditUndo")->trigger(); // back to what the saved file does not hold
    EXPECT_TRUE(w.Modified());
    ASSERT_TRUE(w.SaveImageAs(Files.File("saved.fits")));
    w.Action("acnImageConvertRGB")->trigger();
    EXPECT_TRUE(w.Modified());
    w.Action("acnEditCopy")->trigger();
    w.SetModified(false);
    w.Action("acnEditPaste")->trigger();
    EXPECT_EQ(w.CurrentName(), "Paste");
    EXPECT_TRUE(w.Modified());
    {
        TAnswer answer(QMessageBox::Discard);
        w.close();
        EXPECT_EQ(answer.Text, "Do you want to save this image?");
    }
}
