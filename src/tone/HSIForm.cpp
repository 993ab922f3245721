/*
 * Builds the dialog's three sliders and turns their positions into adjustment parameters for the
 * session. The sliders are the only place the values are kept: preview and OK each read them again
 * when they are sent.
 */
#include "HSIForm.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QSlider>

namespace qv {

TfrmHSI::TfrmHSI(IAdjustHost& host, QWidget* parent)
    : TfrmAdjust(host, parent, QStringLiteral("Hue, Saturation and Lightness"), 181) {
    setObjectName(QStringLiteral("frmHSI"));
    grpHSI = new QGroupBox(QStringLiteral("Hue, Saturation and Lightness"), this);
    grpHSI->setObjectName(QStringLiteral("grpHSI"));
    auto* grid = new QGridLayout(grpHSI);
    // One callback serves all three controls, since a preview always takes the full set of values.
    const auto preview = [this] { RequestPreview(); };
    Hue = MakeTrackSpin(
        grpHSI, grid, 0,
        {QStringLiteral("Hue"), QStringLiteral("Hue"), -180, 180, 20, 1, -180, 180, 1, 0}, preview);
    // The label's spelling is the dialog's own.
    Saturation = MakeTrackSpin(grpHSI, grid, 1,
                               {QStringLiteral("Saturation"), QStringLiteral("Sauration"), -100,
                                100, 10, 1, -100, 100, 1, 0},
                               preview);
    Intensity = MakeTrackSpin(grpHSI, grid, 2,
                              {QStringLiteral("Intensity"), QStringLiteral("Lightness"), -100, 100,
                               10, 1, -100, 100, 1, 0},
                              preview);
    AddParameterGroup(grpHSI);
}

THSIParams TfrmHSI::Params() const {
    // The values fill THSIParams by position, so their order must match its fields; the control
    // named Intensity supplies Lightness.
    return {static_cast<float>(Hue.Track->value()), static_cast<float>(Saturation.Track->value()),
            static_cast<float>(Intensity.Track->value())};
}

std::unique_ptr<IProcessSession> TfrmHSI::MakeSession(TDispatcher& dispatcher) {
    // HSISession() casts to this type unchecked, so a different session type here would break it.
    return std::make_unique<THSISession>(Host(), dispatcher, HSIMessageBase);
}

void TfrmHSI::SendPreviewParams() {
    HSISession().RequestPreview(Params());
}

bool TfrmHSI::SendOK() {
    return HSISession().Ok(Params());
}

void TfrmHSI::ResetControls() {
    // Zero is neutral for all three: no hue shift, no added saturation and no blend. A Qt slider
    // already at 0 emits no change signal.
    for (const TTrackSpin* pair : {&Hue, &Saturation, &Intensity})
        pair->Track->setValue(0);
}

} // namespace qv
