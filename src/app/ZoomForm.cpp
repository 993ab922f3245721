#include "ZoomForm.h"

#include "view/DialogButtons.h"
#include "view/HelpViewer.h"
#include "view/KivSpin.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

namespace {
constexpr double MinZoomPercent = 1;
constexpr double MaxZoomPercent = 2400;
} // namespace

TfrmZoom::TfrmZoom(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Custom Zoom"));
    InstallHelpContext(this, ZoomHelpContext);

    edtZoom = new TKivSpin(this);
    edtZoom->setObjectName(QStringLiteral("edtZoom"));
    edtZoom->SetFloatFormat(QStringLiteral("0.00"));
    edtZoom->SetMinValue(MinZoomPercent);
    edtZoom->SetMaxValue(MaxZoomPercent);
    edtZoom->SetIncrement(1);
    edtZoom->SetValue(100);
    lblPercent = new QLabel(QStringLiteral("%"), this);
    lblPercent->setObjectName(QStringLiteral("lblPercent"));

    auto* zoomRow = new QHBoxLayout;
    zoomRow->addWidget(new QLabel(QStringLiteral("Zoom"), this));
    zoomRow->addWidget(edtZoom);
    zoomRow->addWidget(lblPercent);
    zoomRow->addStretch(1);

    const TDialogButtons buttons = MakeDialogButtons(this);
    btnOK = buttons.OK;
    btnCancel = buttons.Cancel;

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(zoomRow);
    layout->addWidget(buttons.Box);

    connect(btnOK, &QPushButton::clicked, this, &TfrmZoom::btnOKClick);
}

double TfrmZoom::ZoomPercent() const {
    const double value = static_cast<double>(edtZoom->Value());
    if (!(value >= MinZoomPercent)) return MinZoomPercent;
    return value > MaxZoomPercent ? MaxZoomPercent : value;
}

// Enter presses OK without the spin losing the focus, so a number typed beyond the limits is
// clamped here, as leaving the spin would have done; the next showing then starts from it.
void TfrmZoom::btnOKClick() {
    if (ZoomPercent() != static_cast<double>(edtZoom->Value())) edtZoom->SetValue(ZoomPercent());
    accept();
}

} // namespace qv
