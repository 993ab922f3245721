/*
 * Connects the curve editor to the dialog's controls and to the processing session. Mouse edits on
 * the canvas and channel changes both end in a preview request, and the preview and OK each take
 * their parameters fresh from the editor. The editor holds the curves; the combo box only selects
 * which one is edited.
 */
#include "CurvesForm.h"

#include "CurveCanvas.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSignalBlocker>

namespace qv {

TfrmCurves::TfrmCurves(IAdjustHost& host, QWidget* parent)
    : TfrmAdjust(host, parent, QStringLiteral("Curves"), 201) {
    setObjectName(QStringLiteral("frmCurves"));
    grpTransferMap = new QGroupBox(QStringLiteral("Transfer Map"), this);
    grpTransferMap->setObjectName(QStringLiteral("grpTransferMap"));
    cmbChannel = new QComboBox(grpTransferMap);
    cmbChannel->setObjectName(QStringLiteral("cmbChannel"));
    // The items must stay in the order of TCurveChannel, since cmbChannelChange casts the index
    // straight to it.
    cmbChannel->addItems({QStringLiteral("RGB"), QStringLiteral("Red"), QStringLiteral("Green"),
                          QStringLiteral("Blue")});
    auto* lblChannel = new QLabel(QStringLiteral("Channel"), grpTransferMap);
    lblChannel->setBuddy(cmbChannel);
    Image1 = new TCurveCanvas(FEditor, grpTransferMap);
    StaticText1 = new QLabel(QStringLiteral("Right-click to remove control node."), grpTransferMap);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    auto* grid = new QGridLayout(grpTransferMap);
    grid->addWidget(lblChannel, 0, 0);
    grid->addWidget(cmbChannel, 0, 1);
    grid->addWidget(Image1, 1, 0, 1, 2, Qt::AlignHCenter);
    grid->addWidget(StaticText1, 2, 0, 1, 2);
    AddParameterGroup(grpTransferMap);

    connect(cmbChannel, &QComboBox::currentIndexChanged, this, &TfrmCurves::cmbChannelChange);
    connect(Image1, &TCurveCanvas::CurveChanged, this, &TfrmCurves::RequestPreview);
}

std::unique_ptr<IProcessSession> TfrmCurves::MakeSession(TDispatcher& dispatcher) {
    // CurvesSession() casts the session to this type without a check, so the two must change
    // together.
    return std::make_unique<TCurvesSession>(Host(), dispatcher, CurvesMessageBase);
}

// Every showing starts from the identity on the master curve.
void TfrmCurves::SetUpForImage() {
    const TImageKind kind = Host().CurrentImage().Kind();
    {
        // Without the blocker a change of index would run cmbChannelChange, which requests a
        // preview from the curves of the last showing.
        const QSignalBlocker quiet(cmbChannel);
        cmbChannel->setCurrentIndex(ccMaster);
    }
    // Grey images use the first table only, so they stay on the master curve.
    cmbChannel->setEnabled(kind != TImageKind::Grey16 && kind != TImageKind::Grey32);
    // The blocked signal did not reach the editor, so its channel is set here by hand.
    FEditor.SelectChannel(ccMaster);
    FEditor.Reset();
    Image1->Redraw();
}

void TfrmCurves::SendPreviewParams() {
    CurvesSession().RequestPreview(Params());
}

// The tables of the curves as they stand, whether or not the preview showed them.
bool TfrmCurves::SendOK() {
    return CurvesSession().Ok(Params());
}

void TfrmCurves::ResetControls() {
    // The chosen channel stays as it is, but all four curves are reset, not just the visible one.
    FEditor.Reset();
    Image1->Redraw();
    RequestPreview();
}

void TfrmCurves::cmbChannelChange(int index) {
    FEditor.SelectChannel(static_cast<TCurveChannel>(index));
    Image1->Redraw();
    // The choice alone can alter the picture: going from RGB to Red replaces the master curve with
    // the three channel curves.
    RequestPreview();
}

} // namespace qv
