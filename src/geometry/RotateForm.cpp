/*
 * Builds the rotate dialog and keeps its slider and spin edit on one angle. The spin edit holds
 * the value that counts, decimals included, and the slider follows it rounded to a whole degree.
 * Each control's change signal runs a handler that updates the other. OK reads both settings
 * through Params and hands the command and its memory need to ApplySizeChange.
 */
#include "RotateForm.h"

#include "SizeChangeForm.h"
#include "view/DialogButtons.h"
#include "view/HelpViewer.h"
#include "view/KivSpin.h"
#include "view/SystemFont.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

namespace qv {

TfrmRotate::TfrmRotate(IAdjustHost& host, QWidget* parent) : QDialog(parent), FHost(host) {
    setObjectName(QStringLiteral("frmRotate"));
    setWindowTitle(QStringLiteral("Rotate"));
    InstallHelpContext(this, 471);
    grpSettings = new QGroupBox(QStringLiteral("Settings"), this);
    trkAngle = new QSlider(Qt::Horizontal, grpSettings);
    trkAngle->setObjectName(QStringLiteral("trkAngle"));
    // The same range as the spin edit below, so a rounded edit value fits the bar without being
    // clamped.
    trkAngle->setRange(-360, 360);
    trkAngle->setTickInterval(30);
    trkAngle->setTickPosition(QSlider::TicksBelow);
    trkAngle->setMinimumWidth(240);
    edtAngle = new TKivSpin(grpSettings);
    edtAngle->setObjectName(QStringLiteral("edtAngle"));
    edtAngle->SetFloatFormat(QStringLiteral("0.00"));
    edtAngle->SetIncrement(1);
    edtAngle->SetMinValue(-360);
    edtAngle->SetMaxValue(360);
    edtAngle->SetValue(0);
    cmbMethod = new QComboBox(grpSettings);
    cmbMethod->setObjectName(QStringLiteral("cmbMethod"));
    // Params casts the selected index straight to TResampleKernel, so these items must stay in the
    // order of that enum's values.
    cmbMethod->addItems({"Nearest Neighbor", "Bilinear", "Bicubic", "Mitchell", "Lagrange",
                         "B-Spline"});
    cmbMethod->setCurrentIndex(static_cast<int>(TResampleKernel::NearestNeighbor));
    auto* grid = new QGridLayout(grpSettings);
    grid->addWidget(new QLabel(QStringLiteral("Angle"), grpSettings), 0, 0);
    grid->addWidget(trkAngle, 1, 0);
    grid->addWidget(edtAngle, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("°"), grpSettings), 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Resampling method"), grpSettings), 2, 0);
    grid->addWidget(cmbMethod, 2, 1, 1, 2);

    const TDialogButtons buttons = MakeDialogButtons(this);
    btnOK = buttons.OK;
    btnCancel = buttons.Cancel;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grpSettings);
    layout->addWidget(buttons.Box);
    ApplySystemFont(this);

    // Connected last, so that setting the ranges and start values above runs none of these
    // handlers.
    connect(trkAngle, &QSlider::valueChanged, this, &TfrmRotate::trkAngleChange);
    connect(edtAngle, &TKivSpin::Change, this, &TfrmRotate::edtAngleChange);
    connect(btnOK, &QPushButton::clicked, this, &TfrmRotate::btnOKClick);
}

TRotateParams TfrmRotate::Params() const {
    return {static_cast<double>(edtAngle->Value()),
            static_cast<TResampleKernel>(cmbMethod->currentIndex())};
}

// With 12.40 in the edit, position 12 changes nothing, while position 13 differs from the rounded
// 12 and replaces the edit's value with 13.
void TfrmRotate::trkAngleChange(int position) {
    // The spin edit keeps its decimals unless the bar itself moved to another whole angle.
    if (static_cast<int>(std::nearbyint(edtAngle->Value())) != position) edtAngle->SetValue(position);
}

void TfrmRotate::edtAngleChange() {
    // Keeps the bar's own move from calling trkAngleChange in turn; an edit value of 44.60 just
    // puts the bar at 45.
    const QSignalBlocker block(trkAngle);
    trkAngle->setValue(static_cast<int>(std::nearbyint(edtAngle->Value())));
}

void TfrmRotate::btnOKClick() {
    ApplySizeChange(this, btnOK, btnCancel, FHost, FDispatcher, RotateCommand(Params()),
                    RotateNeed(Params(), FactsOf(FHost.CurrentImage())));
}

} // namespace qv
