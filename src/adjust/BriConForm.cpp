/*
 * Builds the two pairs of slider and spin edit, keeps each pair in step and hands their values to
 * the session, for previews while the controls move and for the final apply on OK. The sliders
 * hold the values that count: Params reads only them, so an edit's value takes effect once its
 * handler has moved the slider.
 */
#include "BriConForm.h"

#include "BriConTables.h"
#include "view/KivSpin.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSlider>
#include <cmath>

namespace qv {

TfrmBriCon::TfrmBriCon(IAdjustHost& host, QWidget* parent, std::function<void()> applyDisplayMode)
    : TfrmAdjust(host, parent, QStringLiteral("Brightness and Contrast"), 560),
      FApplyDisplayMode(std::move(applyDisplayMode)) {
    setObjectName(QStringLiteral("frmBriCon"));
    // Made before the controls, because MakeTrackBar and MakeSpin use it as their parent.
    grpBriCon = new QGroupBox(QStringLiteral("Brightness and Contrast"), this);
    grpBriCon->setObjectName(QStringLiteral("grpBriCon"));
    auto* grid = new QGridLayout(grpBriCon);
    trkBri = MakeTrackBar("trkBri");
    edtBri = MakeSpin("edtBri");
    trkCon = MakeTrackBar("trkCon");
    edtCon = MakeSpin("edtCon");
    grid->addWidget(new QLabel(QStringLiteral("Brightness"), grpBriCon), 0, 0);
    grid->addWidget(trkBri, 1, 0);
    grid->addWidget(edtBri, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Contrast"), grpBriCon), 2, 0);
    grid->addWidget(trkCon, 3, 0);
    grid->addWidget(edtCon, 3, 1);
    AddParameterGroup(grpBriCon);

    // Connected last, so the ranges and start values set above run no handler.
    connect(trkBri, &QSlider::valueChanged, this, &TfrmBriCon::trkBriChange);
    connect(edtBri, &TKivSpin::Change, this, &TfrmBriCon::edtBriChange);
    connect(trkCon, &QSlider::valueChanged, this, &TfrmBriCon::trkConChange);
    connect(edtCon, &TKivSpin::Change, this, &TfrmBriCon::edtConChange);
}

QSlider* TfrmBriCon::MakeTrackBar(const char* name) {
    auto* trk = new QSlider(Qt::Horizontal, grpBriCon);
    trk->setObjectName(QString::fromLatin1(name));
    trk->setRange(-100, 100);
    trk->setTickInterval(5);
    trk->setTickPosition(QSlider::TicksBelow);
    trk->setMinimumWidth(240);
    return trk;
}

TKivSpin* TfrmBriCon::MakeSpin(const char* name) {
    auto* edt = new TKivSpin(grpBriCon);
    edt->setObjectName(QString::fromLatin1(name));
    edt->SetFloatFormat(QStringLiteral("0"));
    edt->SetIncrement(1);
    edt->SetMinValue(-100);
    edt->SetMaxValue(100);
    edt->SetValue(0);
    return edt;
}

TBriConParams TfrmBriCon::Params() const {
    return {trkBri->value(), trkCon->value()};
}

std::unique_ptr<IProcessSession> TfrmBriCon::MakeSession(TDispatcher& dispatcher) {
    auto session = std::make_unique<TBriConSession>(Host(), dispatcher);
    // The track bars outlive the session (they are the dialog's children), the dialog's own
    // members need not.
    session->OnRendered = [bri = trkBri, con = trkCon] {
        // repaint() paints at once, where update() would only queue a paint event.
        bri->repaint();
        con->repaint();
    };
    session->OnApplyDisplayMode = FApplyDisplayMode;
    return session;
}

void TfrmBriCon::SendPreviewParams() { BriConSession().RequestRender(Params()); }

// An apply already under way counts as success and is not started twice. The memory check comes
// before StartApply, which ends the render thread and replaces the undo state.
bool TfrmBriCon::SendOK() {
    if (BriConSession().Busy()) return true;
    if (!MemoryFits(Host(), BriConNeed(FactsOf(Host().CurrentImage())))) return false;
    BriConSession().StartApply(Params());
    return true;
}

// The brightness handler may ask for a preview while contrast still has its old value; the closing
// request carries both defaults.
void TfrmBriCon::ResetControls() {
    const TBriConParams defaults;
    trkBri->setValue(defaults.Brightness);
    trkCon->setValue(defaults.Contrast);
    RequestPreview();
}

// Runs only for a new position and never inside itself (setting the edit comes back here).
void TfrmBriCon::trkBriChange(int position) {
    if (position == FLastBri || FBriBusy > 0) return;
    ++FBriBusy;
    FLastBri = position;
    edtBri->SetValue(position);
    RequestPreview();
    --FBriBusy;
}

// Leaves the preview to trkBriChange, which the slider's signal runs only if the rounded value is
// new. In the default rounding mode halves go to the even neighbour: 12.5 gives 12, 13.5 gives 14.
void TfrmBriCon::edtBriChange() {
    trkBri->setValue(static_cast<int>(std::nearbyint(edtBri->Value())));
}

// The preview is requested in edtConChange, once the edit signals Change. Setting the slider there
// to the value it already has emits nothing, which ends the round trip.
void TfrmBriCon::trkConChange(int position) {
    edtCon->SetValue(position);
}

void TfrmBriCon::edtConChange() {
    trkCon->setValue(static_cast<int>(std::nearbyint(edtCon->Value())));
    RequestPreview();
}

} // namespace qv
