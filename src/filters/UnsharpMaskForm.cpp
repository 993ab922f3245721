/*
 * Connects two track-and-spin pairs to the preview session and shows a busy cursor while a new
 * radius is being blurred. Each change asks for a preview; a 25 ms timer then polls the preview
 * thread until it is prepared for the parameters now set. The timer's running state is also the
 * busy flag, and FBlurredRadius holds the radius at which the last wait ended, so changing only
 * the amount does not start another.
 */
#include "UnsharpMaskForm.h"

#include "view/KivSpin.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QSlider>
#include <QTimer>
#include <cmath>

namespace qv {

TfrmUnsharpMask::TfrmUnsharpMask(IAdjustHost& host, QWidget* parent)
    : TfrmAdjust(host, parent, QStringLiteral("Unsharp Mask"), 161) {
    setObjectName(QStringLiteral("frmUnsharpMask"));
    const TUnsharpParams defaults;
    grpSettings = new QGroupBox(QStringLiteral("Settings"), this);
    grpSettings->setObjectName(QStringLiteral("grpSettings"));
    auto* grid = new QGridLayout(grpSettings);
    const auto preview = [this] { RequestPreview(); };
    Blur = MakeTrackSpin(grpSettings, grid, 0,
                         {"Blur", "Blur radius", 1, 20, 1, 1, 1, 20, 1, defaults.Radius}, preview);
    Blur.Spin->SetDefaultValue(defaults.Radius);
    Sharpen = MakeTrackSpin(
        grpSettings, grid, 1,
        {"Sharpen", "Sharpening amount", 0, 40, 2, 1, 0, 40, 1, defaults.Amount}, preview);
    Sharpen.Spin->SetDefaultValue(defaults.Amount);
    // The bars stretch; the spins keep the room their limits need.
    for (const TTrackSpin* pair : {&Blur, &Sharpen})
        pair->Spin->setMinimumWidth(pair->Spin->WidthForLimits());
    AddParameterGroup(grpSettings);
    // Owned by the dialog through its Qt parent; it stays idle until ShowBusy starts it.
    FBlurWatch = new QTimer(this);
    FBlurWatch->setInterval(25);
    connect(FBlurWatch, &QTimer::timeout, this, &TfrmUnsharpMask::CheckBlurDone);
}

// Both values are read from the bars' integer positions, so casting the radius back to int for the
// comparison with FBlurredRadius loses nothing.
TUnsharpParams TfrmUnsharpMask::Params() const {
    TUnsharpParams p;
    p.Radius = static_cast<float>(Blur.Track->value());
    p.Amount = static_cast<float>(Sharpen.Track->value());
    return p;
}

bool TfrmUnsharpMask::Blurring() const {
    return FBlurWatch->isActive();
}

std::unique_ptr<IProcessSession> TfrmUnsharpMask::MakeSession(TDispatcher& dispatcher) {
    // -1 lies outside the radii 1 … 20, so the new session's first request counts as a new radius.
    FBlurredRadius = -1;
    return std::make_unique<TUnsharpSession>(Host(), dispatcher, UnsharpMessageBase,
                                             TProgressRule::RowIndex);
}

void TfrmUnsharpMask::SendPreviewParams() {
    const TUnsharpParams params = Params();
    UnsharpSession().RequestPreview(params);
    // Checked from the next tick on, so even a quick blur shows that it happened.
    if (static_cast<int>(params.Radius) != FBlurredRadius && UnsharpSession().PreviewThread())
        ShowBusy(true);
}

// Returns early, leaving the timer running, only while a checked preview is not yet prepared;
// without a session or a preview thread the wait ends at once.
void TfrmUnsharpMask::CheckBlurDone() {
    const auto* preview =
        Session() ? static_cast<const TUnsharpPreviewThread*>(UnsharpSession().PreviewThread())
                  : nullptr;
    const TUnsharpParams params = Params();
    // With Preview unchecked nothing is being blurred.
    if (preview && chkPreview->isChecked() && !preview->PreparedFor(params)) return;
    FBlurredRadius = static_cast<int>(params.Radius);
    ShowBusy(false);
}

void TfrmUnsharpMask::ShowBusy(bool busy) {
    // Without this return, repeated requests during one blur would restart the interval and could
    // keep putting off the tick.
    if (busy == FBlurWatch->isActive()) return;
    if (busy) {
        setCursor(Qt::BusyCursor);
        Blur.Track->setCursor(Qt::BusyCursor);
        FBlurWatch->start();
    } else {
        FBlurWatch->stop();
        unsetCursor();
        Blur.Track->unsetCursor();
    }
}

bool TfrmUnsharpMask::SendOK() {
    return UnsharpSession().Ok(Params());
}

void TfrmUnsharpMask::ResetControls() {
    const TUnsharpParams defaults;
    Blur.Track->setValue(static_cast<int>(defaults.Radius));
    Sharpen.Track->setValue(static_cast<int>(defaults.Amount));
}

void TfrmUnsharpMask::done(int result) {
    // The base class goes first because only afterwards does isVisible() tell whether the dialog
    // really closed.
    TfrmAdjust::done(result);
    if (!isVisible()) ShowBusy(false);
}

} // namespace qv
