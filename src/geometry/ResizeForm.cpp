/*
 * Builds the Resize dialog and turns its controls into resize parameters. Each showing stores the
 * current image's size in FStart and fills the size fields from it; while the dialog is open, the
 * change handlers keep width and height in proportion, with FUpdating stopping them from answering
 * their own updates. Params reads whichever of the three size choices is checked, and OK passes
 * the resulting command to ApplySizeChange together with the host and the dispatcher.
 */
#include "ResizeForm.h"

#include "SizeChangeForm.h"
#include "view/DialogButtons.h"
#include "view/HelpViewer.h"
#include "view/KivSpin.h"
#include "view/SystemFont.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

namespace qv {

namespace {

// Width and height of each entry in cmbCommon. Params uses the combo's index as the row here, so
// the list and the table must keep the same order.
constexpr int CommonSizes[][2] = {{320, 240},  {640, 480},   {800, 600},
                                  {1024, 768}, {1280, 960}, {1600, 1200}};

// The step is 1 whatever the format, so the percentage, though shown with two decimals, also moves
// by whole units.
TKivSpin* MakeSpin(QWidget* parent, const char* name, const char* format, long double min,
                   long double max, long double value) {
    auto* spin = new TKivSpin(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->SetFloatFormat(QString::fromLatin1(format));
    spin->SetIncrement(1);
    spin->SetMinValue(min);
    spin->SetMaxValue(max);
    spin->SetValue(value);
    return spin;
}

// nearbyint follows the current rounding mode, by default to the nearest integer with ties going
// to the even one: 320.5 gives 320 and 321.5 gives 322.
int Round(long double v) { return static_cast<int>(std::nearbyint(v)); }

} // namespace

TfrmResize::TfrmResize(IAdjustHost& host, QWidget* parent) : QDialog(parent), FHost(host) {
    setObjectName(QStringLiteral("frmResize"));
    setWindowTitle(QStringLiteral("Resize"));
    InstallHelpContext(this, 461);
    grpSettings = new QGroupBox(QStringLiteral("Settings"), this);
    cmbMethod = new QComboBox(grpSettings);
    cmbMethod->setObjectName(QStringLiteral("cmbMethod"));
    // The entries must stand in the order of TResampleKernel, because Params casts the index
    // straight to the enum and the default selection is set by the reverse cast.
    cmbMethod->addItems({"Nearest Neighbor", "Bilinear", "Bicubic", "Mitchell", "Lagrange",
                         "B-Spline"});
    cmbMethod->setCurrentIndex(static_cast<int>(TResizeParams{}.Kernel));
    radPercentage = new QRadioButton(QStringLiteral("Resize by percentage"), grpSettings);
    radPercentage->setObjectName(QStringLiteral("radPercentage"));
    edtPercent = MakeSpin(grpSettings, "edtPercent", "0.00", 1, 3200, 100);
    FPercentLabel = new QLabel(QStringLiteral("%"), grpSettings);
    radCommonSize = new QRadioButton(QStringLiteral("Resize by common dimensions"), grpSettings);
    radCommonSize->setObjectName(QStringLiteral("radCommonSize"));
    cmbCommon = new QComboBox(grpSettings);
    cmbCommon->setObjectName(QStringLiteral("cmbCommon"));
    for (const auto& size : CommonSizes)
        cmbCommon->addItem(QStringLiteral("%1 x %2").arg(size[0]).arg(size[1]));
    radSize = new QRadioButton(QStringLiteral("Resize by absolute size"), grpSettings);
    radSize->setObjectName(QStringLiteral("radSize"));
    // Checked before the signals are connected, so no slot runs for it; the EnableChoice call at
    // the end of the constructor sets the first enabled state instead.
    radSize->setChecked(true);
    edtWidth = MakeSpin(grpSettings, "edtWidth", "0", 1, 65535, 1);
    edtHeight = MakeSpin(grpSettings, "edtHeight", "0", 1, 65535, 1);
    chkAspectRatio = new QCheckBox(QStringLiteral("Maintain aspect ratio"), grpSettings);
    chkAspectRatio->setObjectName(QStringLiteral("chkAspectRatio"));
    chkAspectRatio->setChecked(true);

    auto* grid = new QGridLayout(grpSettings);
    grid->addWidget(new QLabel(QStringLiteral("Resampling method"), grpSettings), 0, 0);
    grid->addWidget(cmbMethod, 0, 1, 1, 2);
    grid->addWidget(radPercentage, 1, 0, 1, 3);
    grid->addWidget(edtPercent, 2, 1);
    grid->addWidget(FPercentLabel, 2, 2);
    grid->addWidget(radCommonSize, 3, 0, 1, 3);
    grid->addWidget(cmbCommon, 4, 1, 1, 2);
    grid->addWidget(radSize, 5, 0, 1, 3);
    auto* widthLabel = new QLabel(QStringLiteral("Width"), grpSettings);
    auto* heightLabel = new QLabel(QStringLiteral("Height"), grpSettings);
    auto* widthUnit = new QLabel(QStringLiteral("pixels"), grpSettings);
    auto* heightUnit = new QLabel(QStringLiteral("pixels"), grpSettings);
    grid->addWidget(widthLabel, 6, 0);
    grid->addWidget(edtWidth, 6, 1);
    grid->addWidget(widthUnit, 6, 2);
    grid->addWidget(heightLabel, 7, 0);
    grid->addWidget(edtHeight, 7, 1);
    grid->addWidget(heightUnit, 7, 2);
    grid->addWidget(chkAspectRatio, 8, 1, 1, 2);
    // Labels and units are listed with the fields so that the whole absolute-size block greys out
    // together.
    FSizeControls = {edtWidth, edtHeight, chkAspectRatio, widthLabel, heightLabel, widthUnit,
                     heightUnit};

    const TDialogButtons buttons = MakeDialogButtons(this);
    btnOK = buttons.OK;
    btnCancel = buttons.Cancel;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grpSettings);
    layout->addWidget(buttons.Box);
    ApplySystemFont(this);

    // The three buttons share a parent, so Qt keeps them exclusive. Changing the choice toggles
    // two of them and runs the slot twice, which does no harm because it reads the buttons' state
    // afresh.
    for (QRadioButton* r : {radPercentage, radCommonSize, radSize})
        connect(r, &QRadioButton::toggled, this, &TfrmResize::EnableChoice);
    connect(edtWidth, &TKivSpin::Change, this, &TfrmResize::edtWidthChange);
    connect(edtHeight, &TKivSpin::Change, this, &TfrmResize::edtHeightChange);
    // clicked reports the user's action only; a setChecked call from code does not reach the
    // handler.
    connect(chkAspectRatio, &QCheckBox::clicked, this, &TfrmResize::chkAspectRatioClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmResize::btnOKClick);
    EnableChoice();
}

// Refreshes what depends on the image each time the dialog appears. The kernel, the percentage and
// the chosen size mode are not touched, so they carry over from the previous showing.
void TfrmResize::showEvent(QShowEvent* event) {
    FStart = ResizeDefaults(FactsOf(FHost.CurrentImage()));
    // Without the flag, setting the width could make the change handler compute a height before
    // the image's own height is put in.
    FUpdating = true;
    edtWidth->SetValue(FStart.Width);
    edtHeight->SetValue(FStart.Height);
    FUpdating = false;
    btnOK->setEnabled(true);
    btnCancel->setEnabled(true);
    QDialog::showEvent(event);
}

void TfrmResize::EnableChoice() {
    edtPercent->setEnabled(radPercentage->isChecked());
    FPercentLabel->setEnabled(radPercentage->isChecked());
    cmbCommon->setEnabled(radCommonSize->isChecked());
    for (QWidget* w : FSizeControls) w->setEnabled(radSize->isChecked());
}

// Height over width, the factor from a width to its height: 0.75 for 640 x 480. The image's width
// must not be 0.
float TfrmResize::Ratio() const {
    const TFImage& image = FHost.CurrentImage();
    return static_cast<float>(image.Height) / static_cast<float>(image.Width);
}

// Only a change typed into the width itself couples the height, and the other way round.
void TfrmResize::edtWidthChange() {
    // Besides its own updates, this ignores changes that arrive while the height field or the
    // check box has the focus, as the width is then not what the user is editing.
    if (FUpdating || !chkAspectRatio->isChecked() || edtHeight->hasFocus() ||
        chkAspectRatio->hasFocus())
        return;
    FUpdating = true;
    const long double w = edtWidth->Value();
    // A typed fraction is rounded in the field itself, while the height is computed from the
    // unrounded value.
    edtWidth->SetValue(Round(w));
    edtHeight->SetValue(Round(w * Ratio()));
    FUpdating = false;
}

void TfrmResize::edtHeightChange() {
    if (FUpdating || !chkAspectRatio->isChecked() || edtWidth->hasFocus() ||
        chkAspectRatio->hasFocus())
        return;
    const TFImage& image = FHost.CurrentImage();
    FUpdating = true;
    const long double h = edtHeight->Value();
    // Multiplying before dividing keeps whole results exact: for a 640 x 480 image, height 240
    // gives 240 * 640 / 480 = 320.
    edtWidth->SetValue(Round(h * image.Width / image.Height));
    edtHeight->SetValue(Round(h));
    FUpdating = false;
}

// The width leads: the height is recomputed from it, replacing whatever was typed there. The
// fields are set directly because the change handlers do nothing while the check box has the
// focus.
void TfrmResize::chkAspectRatioClick() {
    const TFImage& image = FHost.CurrentImage();
    FUpdating = true;
    const long double w = edtWidth->Value();
    edtWidth->SetValue(Round(w));
    edtHeight->SetValue(Round(w * image.Height / image.Width));
    FUpdating = false;
}

TResizeParams TfrmResize::Params() const {
    TResizeParams p;
    p.Kernel = static_cast<TResampleKernel>(cmbMethod->currentIndex());
    if (radPercentage->isChecked()) {
        // Scales the size stored at showing, not the current image's, which may already be the
        // resized one when this is called again. 50 percent of 641 x 480 gives 320 x 240, as 320.5
        // rounds to the even number.
        const long double scale = edtPercent->Value() / 100;
        p.Width = Round(scale * FStart.Width);
        p.Height = Round(scale * FStart.Height);
    } else if (radCommonSize->isChecked()) {
        // The combo is filled in the constructor, and Qt selects the first entry added to an empty
        // combo, so the index is a valid row. The image's proportions play no part in this choice.
        p.Width = CommonSizes[cmbCommon->currentIndex()][0];
        p.Height = CommonSizes[cmbCommon->currentIndex()][1];
    } else {
        p.Width = Round(edtWidth->Value());
        p.Height = Round(edtHeight->Value());
    }
    return p;
}

// The command and the need are both worked out before ApplySizeChange starts, so they describe the
// same state of the controls.
void TfrmResize::btnOKClick() {
    ApplySizeChange(this, btnOK, btnCancel, FHost, FDispatcher, ResizeCommand(Params()),
                    ResizeNeed(Params(), FactsOf(FHost.CurrentImage())));
}

} // namespace qv
