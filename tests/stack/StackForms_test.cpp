// Calibrate and Align and Stack from the main window's menus, through their real dialogs driven by
// their controls, on 16-bit FITS frames written to a temporary folder.
#include "StackFixtures.h"
#include "app/MainWindowFixture.h"
#include "stack/CalibrateForm.h"
#include "stack/StackForm.h"
#include "view/KivSpin.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>

using namespace qv;
using namespace qv::test;

namespace {

constexpr int W = 4, H = 2;

// Accepts the next open dialog with the file chosen.
void ChooseInNextOpenDialog(const std::string& name) {
    // Call this before the click that opens the dialog. The name is captured by value because the
    // handler runs later, when the caller's string may be gone.
    AcceptNextFileDialog([name](QFileDialog* dialog) {
        const std::filesystem::path path(name);
        // The folder is set first, since selectFile is then given only the bare file name.
        dialog->setDirectory(QString::fromStdString(path.parent_path().string()));
        dialog->selectFile(QString::fromStdString(path.filename().string()));
    });
}

// The fixture's name gives the threaded tests' filter a handle.
class StackForms : public MainWindowTest {};

} // namespace

// Presses OK twice in one dialog: first with a flat of the wrong size, which must leave it open,
// then with a good one, which applies the frames.
TEST_F(StackForms, CalibrateRefusesAMisfitThenAppliesAndUndoes) {
    TfrmMain& w = NewWindow();
    WriteWords(Files.File("light.fts"), W, H, {100, 50, 40000, 1001, 5, 7, 200, 300});
    WriteWords(Files.File("dark.fts"), W, H, {10, 60, 0, 0, 0, 0, 0, 0});
    WriteFloats(Files.File("flat.fts"), W, H, {4, 4, 2, 0, 8, 4, 4, 6});
    WriteWords(Files.File("small.fts"), 2, 2, {1, 1, 1, 1});
    w.OpenImage(Files.File("light.fts"));
    ASSERT_TRUE(w.Action("acnImageCalibrate")->isEnabled());

    // Both start as the opposite of what is expected, so the test also fails if the handler never
    // runs.
    bool biasEnabled = true, stayedOpen = false;
    WhenShown<TfrmCalibrate>([&](TfrmCalibrate* d) {
        // Read before anything is clicked, while the bias frame is not in use.
        biasEnabled = d->edtBias->isEnabled() || d->btnBias->isEnabled();
        // The dark frame is picked through the file dialog and the flat typed into its field, so
        // both ways of naming a file are used. The dark box is not clicked, yet 100 - 10 = 90
        // below shows the dark in use.
        ChooseInNextOpenDialog(Files.File("dark.fts"));
        d->btnDark->click();
        d->chkFlat->click();
        d->edtFlat->setText(QString::fromStdString(Files.File("small.fts")));
        d->btnOK->click();
        stayedOpen = d->isVisible();
        d->edtFlat->setText(QString::fromStdString(Files.File("flat.fts")));
        d->btnOK->click();
    });
    w.Action("acnImageCalibrate")->trigger();
    EXPECT_FALSE(biasEnabled);
    EXPECT_TRUE(stayedOpen);
    // Exactly one message: the second OK must add none.
    ASSERT_EQ(Messages.Texts().size(), 1u);
    EXPECT_EQ(Messages.Texts()[0], "The flat frame has different dimensions from the main image. "
                                   "All images must have the same dimensions.");
    const TFImage& image = *w.Image();
    // Dark and flat only: 50 - 60 stops at 0, 40000 / 0.5 is held to 65535, 1001 meets a flat of 0
    // and stays, 5 / 2 = 2.5 rounds to the even 2, and 300 / 1.5 = 200.
    const std::uint16_t expected[] = {90, 0, 65535, 1001, 2, 7, 200, 200};
    for (int i = 0; i < W * H; ++i)
        EXPECT_EQ(image.GetGrey16(i % W, i / W), expected[i]) << i;
    // The image's maximum must follow the new samples, here the pixel held at the limit.
    EXPECT_EQ(image.DataMax, 65535);
    ASSERT_TRUE(w.Action("acnEditUndo")->isEnabled());
    w.Action("acnEditUndo")->trigger();
    EXPECT_EQ(w.Image()->GetGrey16(2, 0), 40000);
    w.SetModified(false);
}

// A ticked frame with no file named is asked for by name, once, and the dialog stays open with
// the image untouched; the frames are asked for in the dialog's order.
TEST_F(StackForms, CalibrateAsksForATickedFrameWithNoFile) {
    TfrmMain& w = NewWindow();
    WriteWords(Files.File("light.fts"), W, H, {100, 50, 40000, 1001, 5, 7, 200, 300});
    WriteWords(Files.File("dark.fts"), W, H, {10, 60, 0, 0, 0, 0, 0, 0});
    w.OpenImage(Files.File("light.fts"));

    // One entry for each press of OK: the messages it gave, and whether the dialog was still open
    // after it.
    std::vector<std::vector<std::string>> said;
    std::vector<bool> open;
    WhenShown<TfrmCalibrate>([&](TfrmCalibrate* d) {
        const struct {
            QCheckBox* Chk;
            QLineEdit* Edt;
        } frames[] = {{d->chkDark, d->edtDark}, {d->chkBias, d->edtBias}, {d->chkFlat, d->edtFlat}};
        // Clears the messages after saving them, so that each entry holds only what its own press
        // produced.
        const auto press = [&] {
            d->btnOK->click();
            said.push_back(Messages.Texts());
            open.push_back(d->isVisible());
            Messages.Clear();
        };
        for (const auto& only : frames) {
            // Clicks only the boxes whose state is wrong, which leaves just one ticked whatever
            // the dialog started with. click() is used because setChecked() does not emit
            // clicked().
            for (const auto& f : frames)
                if (f.Chk->isChecked() != (f.Chk == only.Chk)) f.Chk->click();
            press();
        }
        // Dark named, bias and flat ticked without: the bias is asked for first.
        d->edtDark->setText(QString::fromStdString(Files.File("dark.fts")));
        // The loop ends with only the flat ticked, so these two clicks leave all three ticked.
        d->chkDark->click();
        d->chkBias->click();
        press();
        // No OK in this test closes the dialog, so Cancel has to.
        d->btnCancel->click();
    });
    w.Action("acnImageCalibrate")->trigger();
    using T = std::vector<std::string>;
    EXPECT_EQ(said, (std::vector<T>{T{"Please choose the dark frame."},
                                    T{"Please choose the bias frame."},
                                    T{"Please choose the flat-field frame."},
                                    T{"Please choose the bias frame."}}));
    EXPECT_EQ(open, (std::vector<bool>{true, true, true, true}));
    EXPECT_EQ(w.Image()->GetGrey16(2, 0), 40000);
    // Nothing was applied, so there must be nothing to undo.
    EXPECT_FALSE(w.Action("acnEditUndo")->isEnabled());
}

TEST_F(StackForms, AlignAndStackAsksForAnObjectThenStacksIntoANewImage) {
    TfrmMain& w = NewWindow();
    TStarFieldParams params;
    params.Width = params.Height = 400;
    params.Seed = 3;
    params.StarCount = 60;
    const TStarField field = MakeStarField(params);
    // Shifts right and down for each frame; the first is the reference. They stay under the margin
    // of 10 kept by the pixel checks: at x = 283, the last column sampled, a frame moved by 7 is
    // read at 290, inside its 300.
    const std::vector<std::pair<int, int>> planted = {{0, 0}, {2, 1}, {4, 3}, {7, 2}};
    QStringList frames;
    for (std::size_t k = 0; k < planted.size(); ++k) {
        frames << QString::fromStdString(Files.File("f" + std::to_string(k) + ".fts"));
        // Windows start at 50 in a field of 400, so even with a shift of 7 they read columns 43 to
        // 349 at the widest, all within the field.
        WriteWords(frames.back().toStdString(), 300, 300,
                   FieldWindow(field, 50, 50, 300, 300, planted[k].first, planted[k].second));
    }
    WriteWords(Files.File("odd.fts"), 100, 100, FieldWindow(field, 0, 0, 100, 100));
    // Put in the middle of the list, so that good frames follow the misfit and must still be
    // stacked.
    frames.insert(2, QString::fromStdString(Files.File("odd.fts")));
    const std::vector<std::uint16_t> reference = FieldWindow(field, 50, 50, 300, 300);

    std::vector<std::string> texts;
    // Each flag starts as the opposite of what is expected, so a dialog that never appears fails
    // the test.
    bool okBefore = true, sigmaBefore = true, sigmaAfter = false, stayedOpen = false;
    WhenShown<TfrmStack>([&](TfrmStack* d) {
        okBefore = d->btnOK->isEnabled();
        ChooseInNextOpenDialog(frames[0].toStdString());
        d->btnRefImage->click();
        // Adds all but the reference, which was chosen through its own button; the misfit goes in
        // with them.
        d->AddFiles(frames.mid(1));
        sigmaBefore = d->edtSigma->isEnabled();
        // The sigma field must come on with this method. The test then goes back to id 1, the
        // mean, on which the pixel checks rely.
        d->MethodButtons->button(3)->click();
        sigmaAfter = d->edtSigma->isEnabled();
        d->MethodButtons->button(1)->click();
        d->btnOK->click(); // no object clicked yet
        stayedOpen = d->isVisible();
        QTest::mouseClick(d->Image1, Qt::LeftButton, {}, QPoint(150, 150));
        EXPECT_EQ(d->TrackedPoint(), QPoint(150, 150));
        d->btnOK->click();
    });
    w.Action("acnProcessAlignStack")->trigger();
    EXPECT_FALSE(okBefore);
    EXPECT_FALSE(sigmaBefore);
    EXPECT_TRUE(sigmaAfter);
    EXPECT_TRUE(stayedOpen);
    // One message from the OK without an object and one from the stacking, which names the misfit
    // but still gives a result.
    ASSERT_EQ(Messages.Texts().size(), 2u);
    EXPECT_EQ(Messages.Texts()[0], "Please click on an object to track.");
    EXPECT_NE(Messages.Texts()[1].find(Files.File("odd.fts") + ": 100 x 100, not 300 x 300"),
              std::string::npos);

    const TFImage& image = *w.Image();
    ASSERT_EQ(image.Kind(), TImageKind::Grey16);
    // The result keeps the reference's size, so y * 300 + x below finds the same pixel in both.
    ASSERT_EQ(image.Width, 300);
    // Where every frame covers the pixel the mean of the aligned frames is the reference.
    for (int y = 10; y < 290; y += 7)
        for (int x = 10; x < 290; x += 7)
            ASSERT_EQ(image.GetGrey16(x, y), reference[y * 300 + x]) << x << "," << y;
    // The last column: frames moved right by 2, 4 and 7 give 0 there, the reference alone counts.
    EXPECT_EQ(image.GetGrey16(299, 100), std::nearbyint(reference[100 * 300 + 299] / 4.0f));
    EXPECT_EQ(w.windowTitle(), "Quorvel Image 3.0 Pro - Align and Stack");
    EXPECT_EQ(w.CurrentName(), "Align and Stack");
    // The stack is a new image, not an edit of an earlier one, so there is no step to undo.
    EXPECT_FALSE(w.Action("acnEditUndo")->isEnabled());
    w.SetModified(false);
}
