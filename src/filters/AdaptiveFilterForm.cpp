/*
 * Lets the user set a noise level and a threshold on paired sliders and spin boxes, and hands them
 * to a filter session for preview or acceptance. Params reads the sliders alone, and both
 * SendPreviewParams and SendOK go through it. SetUpForImage fits the noise range to the current
 * image and records the start value that ResetControls returns to.
 */
#include "AdaptiveFilterForm.h"

#include "view/KivSpin.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QSignalBlocker>
#include <QSlider>
#include <cmath>

namespace qv {

TfrmAdaptiveFilter::TfrmAdaptiveFilter(IAdjustHost& host, QWidget* parent)
    : TfrmAdjust(host, parent, QStringLiteral("Adaptive DW-MTM Filter"), 301) {
    setObjectName(QStringLiteral("frmAdaptiveFilter"));
    const TDWMTMParams defaults;
    grpSettings = new QGroupBox(QStringLiteral("Settings"), this);
    grpSettings->setObjectName(QStringLiteral("grpSettings"));
    auto* grid = new QGridLayout(grpSettings);
    const auto preview = [this] { RequestPreview(); };
    // The standard deviation's range is set for each image as the dialog shows.
    StdDev =
        MakeTrackSpin(grpSettings, grid, 0,
                      {"StdDev", "Noise standard deviation", 0, 100, 5, 1, 0, 100, 1, 0}, preview);
    Threshold = MakeTrackSpin(
        grpSettings, grid, 1,
        {"Threshold", "Threshold", 0, 100, 5, 10, 0, 10, 0.5L, defaults.Threshold}, preview);
    Threshold.Spin->setMinimumWidth(Threshold.Spin->WidthForLimits());
    AddParameterGroup(grpSettings);
}

TDWMTMParams TfrmAdaptiveFilter::Params() const {
    TDWMTMParams p;
    p.StdDev = static_cast<float>(StdDev.Track->value());
    // The track counts tenths: position 35 is a threshold of 3.5.
    p.Threshold = static_cast<float>(Threshold.Track->value()) / 10;
    return p;
}

std::unique_ptr<IProcessSession> TfrmAdaptiveFilter::MakeSession(TDispatcher& dispatcher) {
    // FilterSession casts the session to TDWMTMSession unchecked, so the type created here must
    // stay in step with it.
    return std::make_unique<TDWMTMSession>(Host(), dispatcher, DWMTMMessageBase,
                                           TProgressRule::RowIndex);
}

// The range and start from the image (DWMTMFilter.h): the bar's end rounded, the spin's not.
void TfrmAdaptiveFilter::SetUpForImage() {
    const TImageFacts facts = FactsOf(Host().CurrentImage());
    const long double spinMax = DWMTMStdDevTop(facts);
    const int trackMax = static_cast<int>(std::nearbyint(spinMax));
    // The cast drops the fraction: 63.75 starts at 63.
    FStartStdDev = static_cast<int>(DWMTMDefaults(facts).StdDev);
    {
        // With both controls silenced, changing the limits sets off no preview, and each control
        // has to be given its range and value by hand.
        const QSignalBlocker quietTrack(StdDev.Track);
        const QSignalBlocker quietSpin(StdDev.Spin);
        StdDev.Spin->SetMaxValue(spinMax);
        StdDev.Track->setRange(0, trackMax);
        StdDev.Track->setTickInterval(
            std::max(1, static_cast<int>(std::nearbyint(trackMax / 20.0))));
        // Set after the range, because a slider clamps its value to the range it has at that
        // moment.
        StdDev.Track->setValue(FStartStdDev);
        StdDev.Spin->SetValue(FStartStdDev);
        // The dialog is shown already: the spin must widen it to show its new limits whole.
        StdDev.Spin->setMinimumWidth(StdDev.Spin->WidthForLimits());
    }
}

void TfrmAdaptiveFilter::SendPreviewParams() {
    FilterSession().RequestPreview(Params());
}

bool TfrmAdaptiveFilter::SendOK() {
    return FilterSession().Ok(Params());
}

void TfrmAdaptiveFilter::ResetControls() {
    StdDev.Track->setValue(FStartStdDev);
    // Reverses the division by 10 in Params; rounding keeps a product just under a whole number
    // from being cut to the position below.
    Threshold.Track->setValue(static_cast<int>(std::nearbyint(TDWMTMParams{}.Threshold * 10)));
}

} // namespace qv
