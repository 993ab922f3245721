/*
 * Builds the dialog's controls and turns their state into THomFilterParams for the filter session.
 * A change of strength or colour choice requests a preview, which reads the controls afresh
 * through Params. OK sends the same parameters once the host's image is found fit for a frequency
 * run.
 */
#include "HomFilterForm.h"

#include "view/KivSpin.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv {

TfrmHomomorphicFilter::TfrmHomomorphicFilter(IAdjustHost& host, QWidget* parent)
    : TfrmAdjust(host, parent, QStringLiteral("Homomorphic Filter"), 321) {
    setObjectName(QStringLiteral("frmHomomorphicFilter"));
    const THomFilterParams defaults;
    grpColorType = new QGroupBox(QStringLiteral("Color Image Settings"), this);
    grpColorType->setObjectName(QStringLiteral("grpColorType"));
    radRGB = new QRadioButton(QStringLiteral("RGB"), grpColorType);
    radRGB->setObjectName(QStringLiteral("radRGB"));
    radLuminance = new QRadioButton(QStringLiteral("Luminance"), grpColorType);
    radLuminance->setObjectName(QStringLiteral("radLuminance"));
    (defaults.PerChannel ? radRGB : radLuminance)->setChecked(true);
    auto* types = new QVBoxLayout(grpColorType);
    types->addWidget(radRGB);
    types->addWidget(radLuminance);
    // One connection is enough: the two buttons exclude each other, so radRGB toggles whenever the
    // choice changes. It is made after the default is checked, so that setting the default
    // requests no preview.
    connect(radRGB, &QRadioButton::toggled, this, [this] { RequestPreview(); });

    grpSettings = new QGroupBox(QStringLiteral("Settings"), this);
    grpSettings->setObjectName(QStringLiteral("grpSettings"));
    auto* grid = new QGridLayout(grpSettings);
    Radius = MakeTrackSpin(
        grpSettings, grid, 0,
        {"Radius", "Filter strength", 0, 1000, 50, 100, 0.1L, 500, 0.1L, defaults.Strength},
        [this] { RequestPreview(); });
    Radius.Spin->SetDefaultValue(0.1L);
    AddParameterGroup(grpColorType);
    AddParameterGroup(grpSettings);
}

THomFilterParams TfrmHomomorphicFilter::Params() const {
    return {static_cast<float>(Radius.Spin->Value()), radRGB->isChecked()};
}

// The colour choice means nothing for grey images.
void TfrmHomomorphicFilter::SetUpForImage() {
    // The buttons are disabled but keep their state, so Params still reports a choice;
    // RunHomFilter does not read it for grey images.
    grpColorType->setEnabled(!Host().CurrentImage().IsGrey);
}

std::unique_ptr<IProcessSession> TfrmHomomorphicFilter::MakeSession(TDispatcher& dispatcher) {
    // FilterSession casts the session to this very type without a check, so the two must change
    // together.
    return std::make_unique<THomFilterSession>(Host(), dispatcher, HomFilterMessageBase);
}

void TfrmHomomorphicFilter::SendPreviewParams() {
    FilterSession().RequestPreview(Params());
}

bool TfrmHomomorphicFilter::SendOK() {
    // The test comes first, and when it fails the session is not asked to run.
    return FrequencyRunPossible(Host()) && FilterSession().Ok(Params());
}

void TfrmHomomorphicFilter::ResetControls() {
    // Only the strength goes back to its default; the colour choice stays as the user left it.
    Radius.Spin->SetValue(THomFilterParams{}.Strength);
}

} // namespace qv
