/*
 * Runs the gamma dialog with the slider as the one holder of the value. Params, the reset and the
 * session calls use its whole position, ten times the gamma, and the spin edit is kept in step
 * with it. An edit therefore reaches the preview only by moving the slider.
 */
#include "GammaForm.h"

#include "view/KivSpin.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSlider>
#include <cmath>

namespace qv {

// The track bar holds ten times the gamma.
static int GammaPosition(const TGammaParams& params) {
    return static_cast<int>(std::nearbyint(params.Gamma * 10));
}

TfrmGamma::TfrmGamma(IAdjustHost& host, QWidget* parent)
    : TfrmAdjust(host, parent, QStringLiteral("Gamma"), 171) {
    setObjectName(QStringLiteral("frmGamma"));
    grpGamma = new QGroupBox(QStringLiteral("Gamma"), this);
    grpGamma->setObjectName(QStringLiteral("grpGamma"));
    auto* grid = new QGridLayout(grpGamma);
    trkGamma = new QSlider(Qt::Horizontal, grpGamma);
    trkGamma->setObjectName(QStringLiteral("trkGamma"));
    // Starting at 1 keeps gamma at 0.1 or more; position 0 would make the exponent 1 / gamma a
    // division by zero.
    trkGamma->setRange(1, 101);
    trkGamma->setTickInterval(5);
    trkGamma->setTickPosition(QSlider::TicksBelow);
    trkGamma->setValue(GammaPosition({}));
    trkGamma->setMinimumWidth(240);
    edtGamma = new TKivSpin(grpGamma);
    edtGamma->setObjectName(QStringLiteral("edtGamma"));
    edtGamma->SetFloatFormat(QStringLiteral("0.00"));
    edtGamma->SetIncrement(0.1L);
    edtGamma->SetMinValue(0.1L);
    edtGamma->SetMaxValue(10.1L);
    edtGamma->SetValue(TGammaParams{}.Gamma);
    grid->addWidget(new QLabel(QStringLiteral("Gamma"), grpGamma), 0, 0);
    grid->addWidget(trkGamma, 1, 0);
    grid->addWidget(edtGamma, 1, 1);
    AddParameterGroup(grpGamma);

    connect(trkGamma, &QSlider::valueChanged, this, &TfrmGamma::trkGammaChange);
    connect(edtGamma, &TKivSpin::Change, this, &TfrmGamma::edtGammaChange);
}

TGammaParams TfrmGamma::Params() const {
    return {static_cast<float>(trkGamma->value()) / 10.0f};
}

std::unique_ptr<IProcessSession> TfrmGamma::MakeSession(TDispatcher& dispatcher) {
    return std::make_unique<TGammaSession>(Host(), dispatcher, GammaMessageBase);
}

void TfrmGamma::SendPreviewParams() { GammaSession().RequestPreview(Params()); }

bool TfrmGamma::SendOK() { return GammaSession().Ok(Params()); }

// With the slider already at 10 no signal follows, so neither the edit nor the preview is touched.
void TfrmGamma::ResetControls() { trkGamma->setValue(GammaPosition({})); }

void TfrmGamma::trkGammaChange(int position) {
    edtGamma->SetValue(static_cast<long double>(position) / 10);
    RequestPreview();
}

void TfrmGamma::edtGammaChange() {
    // A typed 2.36 moves the slider to 24, and trkGammaChange then writes 2.4 back. The exchange
    // ends there, since setting an unchanged position emits nothing. A typed 2.34 with the slider
    // at 23 changes nothing and requests no preview.
    trkGamma->setValue(static_cast<int>(std::nearbyint(edtGamma->Value() * 10)));
}

} // namespace qv
