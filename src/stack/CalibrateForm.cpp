/*
 * Lets the user choose calibration frames and applies them to the current image. OK checks the
 * names and the memory, loads the frames, and runs RunCalibration off the main thread on a float
 * copy of the image; only a completed run saves an undo state and writes the copy back. FCancel
 * carries a stop request from the main thread to the run, and FRunning decides whether Cancel
 * makes that request or closes the dialog.
 */
#include "CalibrateForm.h"

#include "adjust/AdjustSession.h"
#include "core/TaskThread.h"
#include "core/ThreadHelper.h"
#include "view/DialogButtons.h"
#include "view/HelpViewer.h"
#include "view/SystemFont.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>
#include <utility>

namespace qv {

namespace {

// Builds object names such as chkDark from "chk" and "Dark".
QString Name(const char* prefix, const char* group) {
    return QString::fromLatin1(prefix) + QString::fromLatin1(group);
}

// The status text of a percentage of the run: the step it has reached.
std::string StepText(int percent, const TCalibrateParams& p) {
    // Filled in the order in which RunCalibration applies the frames, each with an equal share of
    // the percentage; a change of order there has to be made here too.
    std::vector<std::string> steps;
    if (p.Dark) steps.push_back("Applying dark frame");
    if (p.Bias) steps.push_back("Applying bias frame");
    if (p.Flat) steps.push_back("Applying flat-field frame");
    if (steps.empty()) return "";
    // With two steps, 0 to 49 percent gives the first and 50 to 99 the second; 100 would give
    // index 2, which the minimum holds at 1. The empty case has to return earlier, as size() - 1
    // would wrap round.
    const std::size_t i = std::min(steps.size() - 1, percent * steps.size() / 100);
    return steps[i];
}

// The first checked frame with no file named, its line edit and the words that ask for it; a null
// edit when every checked frame has a name. Loading an empty name would only report a file that
// cannot be opened and then a size that does not fit.
std::pair<QLineEdit*, std::string> UnchosenFrame(const TfrmCalibrate& form) {
    // Unchecked frames are passed over even when their edit is empty, and the order of the tuples
    // decides which missing name is asked for first.
    for (auto [chk, edt, name] : {std::tuple{form.chkDark, form.edtDark, "dark"},
                                  std::tuple{form.chkBias, form.edtBias, "bias"},
                                  std::tuple{form.chkFlat, form.edtFlat, "flat-field"}})
        if (chk->isChecked() && edt->text().isEmpty())
            return {edt, std::string("Please choose the ") + name + " frame."};
    return {nullptr, ""};
}

} // namespace

TfrmCalibrate::TfrmCalibrate(IAdjustHost& host, QWidget* parent) : QDialog(parent), FHost(host) {
    setObjectName(QStringLiteral("frmCalibrate"));
    setWindowTitle(QStringLiteral("Calibrate"));
    InstallHelpContext(this, 441);
    auto* layout = new QVBoxLayout(this);
    // Builds one frame's controls and stores them through the reference parameters into the
    // dialog's members.
    const auto group = [&](const char* name, const char* title, const char* check, QGroupBox*& box,
                           QCheckBox*& chk, QLineEdit*& edt, QPushButton*& btn) {
        box = new QGroupBox(QString::fromLatin1(title), this);
        box->setObjectName(Name("grp", name));
        chk = new QCheckBox(QString::fromLatin1(check), box);
        chk->setObjectName(Name("chk", name));
        edt = new QLineEdit(box);
        edt->setObjectName(Name("edt", name));
        btn = new QPushButton(QStringLiteral("Browse..."), box);
        btn->setObjectName(Name("btn", name));
        auto* rows = new QVBoxLayout(box);
        rows->addWidget(chk);
        auto* line = new QHBoxLayout;
        line->addWidget(edt, 1);
        line->addWidget(btn);
        rows->addLayout(line);
        layout->addWidget(box);
        connect(chk, &QCheckBox::toggled, this, &TfrmCalibrate::EnableGroups);
        // The pointer is copied into the handler because the parameter edt no longer exists when
        // the button is clicked.
        connect(btn, &QPushButton::clicked, this, [this, e = edt] { Browse(e); });
    };
    group("Dark", "Dark Frame", "Include dark frame", grpDark, chkDark, edtDark, btnDark);
    group("Bias", "Bias Frame", "Include bias frame", grpBias, chkBias, edtBias, btnBias);
    group("Flat", "Flat-Field Frame", "Include flat-field frame", grpFlat, chkFlat, edtFlat,
          btnFlat);
    // Checking the box fires toggled and so runs EnableGroups, which reads the controls of all
    // three groups; this line therefore has to come after the last group is built.
    chkDark->setChecked(true);
    const TDialogButtons buttons = MakeDialogButtons(this);
    btnOK = buttons.OK;
    btnCancel = buttons.Cancel;
    layout->addWidget(buttons.Box);
    ApplySystemFont(this);
    connect(btnOK, &QPushButton::clicked, this, &TfrmCalibrate::btnOKClick);
    EnableGroups();
}

// The values follow the order of the fields in TCalibrateParams, three flags and then three names.
// Swapping two fields of the same type there would compile and mix up the frames.
TCalibrateParams TfrmCalibrate::Params() const {
    return {chkDark->isChecked(),          chkBias->isChecked(),
            chkFlat->isChecked(),          edtDark->text().toStdString(),
            edtBias->text().toStdString(), edtFlat->text().toStdString()};
}

// A disabled edit keeps its text, so a name comes back into use when its box is checked again.
void TfrmCalibrate::EnableGroups() {
    for (auto [chk, edt, btn] :
         {std::tuple{chkDark, edtDark, btnDark}, std::tuple{chkBias, edtBias, btnBias},
          std::tuple{chkFlat, edtFlat, btnFlat}}) {
        edt->setEnabled(chk->isChecked());
        btn->setEnabled(chk->isChecked());
    }
}

void TfrmCalibrate::Browse(QLineEdit* edit) {
    QFileDialog dialog(this, QStringLiteral("Open"));
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("fts"));
    dialog.setNameFilters(
        {QStringLiteral("FITS Files (*.fts *.fit *.fits)"), QStringLiteral("All Files (*)")});
    // Leaving the file dialog without a choice keeps the name already in the edit.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        edit->setText(dialog.selectedFiles().first());
}

// Cancel stops a run under way; otherwise it closes the dialog.
void TfrmCalibrate::reject() {
    // During a run only the flag is set: the dialog stays open, btnOKClick gets false back once
    // the run has stopped, and a further Cancel then closes it.
    if (FRunning)
        FCancel.store(true);
    else
        QDialog::reject();
}

void TfrmCalibrate::btnOKClick() {
    if (const auto [edit, text] = UnchosenFrame(*this); edit) {
        ShowError(FHost.Messages(), text);
        edit->setFocus();
        return;
    }
    TFImage& image = FHost.CurrentImage();
    const TCalibrateParams params = Params();
    // The image's plane and one plane per frame read.
    const std::size_t planes = 1 + params.Dark + params.Bias + params.Flat;
    // The flags add as 0 or 1: a dark and a flat make 3 planes, so an image of 4000 x 3000 needs
    // 144000000 bytes.
    if (!MemoryFits(FHost, planes * image.Width * image.Height * sizeof(float))) return;
    TCalibrationFrames frames;
    // The early returns do not reach accept, so the dialog stays open for another choice.
    if (!LoadCalibrationFrames(FHost.Messages(), params, image.Width, image.Height, frames)) return;
    const bool word = image.Kind() == TImageKind::Grey16;
    const bool any = params.Dark || params.Bias || params.Flat;
    // With no box checked there is no run and no undo state; the display is still reset and the
    // dialog closes.
    if (any) {
        TDataContainer plane(image.Width, image.Height);
        if (!plane.Ok()) {
            ShowError(FHost.Messages(), NotEnoughMemoryText);
            return;
        }
        ImageToPlanes(image, &plane, nullptr);
        // Cleared before each run, since a cancelled one leaves it true and the next would stop at
        // once.
        FCancel.store(false);
        FRunning = true;
        // Keeps a second run from being started while this one is under way.
        btnOK->setEnabled(false);
        std::string shown;
        const bool done = RunOffMainThread(
            FDispatcher,
            [&](const TProgress& progress) {
                return RunCalibration(plane, word, frames, progress);
            },
            [&](int percent) {
                // A step's name once, not once per percentage.
                if (const std::string text = StepText(percent, params); text != shown) {
                    shown = text;
                    FHost.SetProgressText(text);
                }
            },
            &FCancel);
        FRunning = false;
        btnOK->setEnabled(true);
        FHost.SetProgressText("");
        // A cancelled run leaves the plane partly calibrated; it is dropped here, before the image
        // has been touched.
        if (!done) return;
        // Has to come before PlaneToImage, which overwrites the pixels that undo must bring back.
        SaveUndo(image, FHost.UndoState());
        FHost.UndoChanged();
        PlaneToImage(image, plane);
    }
    // The display range is worked out from the new pixels, so it follows the write-back and
    // precedes the repaint.
    image.ComputeDisplayRange();
    FHost.ResetDisplayMode();
    FHost.ApplyZoom();
    FHost.RepaintImage();
    accept();
}

} // namespace qv
