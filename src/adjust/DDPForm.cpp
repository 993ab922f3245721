/*
 * Runs the dialog that picks the mid-level and the blur window. Each showing fits the controls to
 * the current image and keeps its scale; after that a change in a control requests a preview, and
 * both the preview and OK hand the session what Params reads. The spin edit holds the mid-level
 * itself, fractions included, while the slider holds a rounded copy, so the two change handlers
 * work as a pair around FFromEdit.
 */
#include "DDPForm.h"

#include "view/KivSpin.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSlider>
#include <cmath>

namespace qv {

TfrmDDP::TfrmDDP(IAdjustHost& host, QWidget* parent)
    : TfrmAdjust(host, parent, QStringLiteral("Digital Development Process"), 251) {
    setObjectName(QStringLiteral("frmDDP"));
    grpDDP = new QGroupBox(QStringLiteral("Digital Development Process"), this);
    grpDDP->setObjectName(QStringLiteral("grpDDP"));
    auto* grid = new QGridLayout(grpDDP);
    trkMidLevel = new QSlider(Qt::Horizontal, grpDDP);
    trkMidLevel->setObjectName(QStringLiteral("trkMidLevel"));
    trkMidLevel->setRange(0, 255);
    trkMidLevel->setTickPosition(QSlider::TicksBelow);
    trkMidLevel->setMinimumWidth(240);
    edtMidLevel = new TKivSpin(grpDDP);
    edtMidLevel->setObjectName(QStringLiteral("edtMidLevel"));
    edtMidLevel->SetFloatFormat(QStringLiteral("0.00"));
    edtMidLevel->SetIncrement(1);
    edtMidLevel->SetMinValue(0);
    edtMidLevel->SetMaxValue(255);
    cmbEdge = new QComboBox(grpDDP);
    cmbEdge->setObjectName(QStringLiteral("cmbEdge"));
    cmbEdge->addItems({QStringLiteral("None"), QStringLiteral("Weak"), QStringLiteral("Medium"),
                       QStringLiteral("Strong")});
    lblWorking = new QLabel(QStringLiteral("Working..."), grpDDP);
    lblWorking->setObjectName(QStringLiteral("lblWorking"));
    lblWorking->hide();
    grid->addWidget(new QLabel(QStringLiteral("Mid-level"), grpDDP), 0, 0);
    grid->addWidget(trkMidLevel, 1, 0);
    grid->addWidget(edtMidLevel, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Edge enhancement"), grpDDP), 2, 0);
    grid->addWidget(cmbEdge, 3, 0);
    grid->addWidget(lblWorking, 3, 1);
    AddParameterGroup(grpDDP);

    // Connected last: filling the combo box already moves its index from -1 to 0, which would
    // otherwise request a preview from a half-built dialog.
    connect(trkMidLevel, &QSlider::valueChanged, this, &TfrmDDP::trkMidLevelChange);
    connect(edtMidLevel, &TKivSpin::Change, this, &TfrmDDP::edtMidLevelChange);
    connect(cmbEdge, &QComboBox::currentIndexChanged, this, [this] { RequestPreview(); });
}

TDDPParams TfrmDDP::Params() const {
    TDDPParams p;
    p.MidLevel = static_cast<float>(edtMidLevel->Value());
    p.Scale = FScale;
    // A combo box without a selection has index -1, which is read as None.
    p.EdgeSize = DDPEdgeSizes[static_cast<std::size_t>(std::max(0, cmbEdge->currentIndex()))];
    return p;
}

std::unique_ptr<IProcessSession> TfrmDDP::MakeSession(TDispatcher& dispatcher) {
    auto session =
        std::make_unique<TDDPSession>(Host(), dispatcher, DDPMessageBase, TProgressRule::RowIndex);
    session->OnPreviewSetUp = [this](bool running) { lblWorking->setVisible(running); };
    session->WorkerSetUpText = DDPEdgesText;
    return session;
}

// The mid-level's range and value follow the image's format at every showing.
void TfrmDDP::SetUpForImage() {
    const TImageFacts facts = FactsOf(Host().CurrentImage());
    const float top = DDPMidLevelTop(facts);
    // Params reads this copy, so it has to be set before ResetControls can cause a preview
    // request.
    FScale = DDPDefaults(facts).Scale;
    const int positions = static_cast<int>(std::nearbyint(top));
    lblWorking->hide();
    edtMidLevel->SetMaxValue(top);
    // Raised before ResetControls, as a slider cuts a value to its range: 32767 would end at 255
    // under the range set in the constructor.
    trkMidLevel->setMaximum(positions);
    // About twenty ticks: a top of 255 gives 12.75, so 13. A top of a few units would round to 0,
    // hence the minimum of 1.
    trkMidLevel->setTickInterval(
        std::max(1, static_cast<int>(std::nearbyint(positions / 10.0 / 2))));
    ResetControls();
}

void TfrmDDP::SendPreviewParams() {
    DDPSession().RequestPreview(Params());
}

bool TfrmDDP::SendOK() {
    return DDPSession().Ok(Params());
}

void TfrmDDP::ResetControls() {
    edtMidLevel->SetValue(DDPDefaults(FactsOf(Host().CurrentImage())).MidLevel);
    cmbEdge->setCurrentIndex(0);
}

void TfrmDDP::trkMidLevelChange(int position) {
    if (!FFromEdit) edtMidLevel->SetValue(position);
    RequestPreview();
}

void TfrmDDP::edtMidLevelChange() {
    const int position = static_cast<int>(std::nearbyint(edtMidLevel->Value()));
    // A typed 100.4 rounds to 100; with the slider already there setValue would emit nothing, so
    // the preview is requested here.
    if (position == trkMidLevel->value()) {
        RequestPreview();
        return;
    }
    // valueChanged is emitted inside setValue, so trkMidLevelChange runs while the flag is up: for
    // 100.6 the slider goes to 101, the edit keeps 100.6 and the preview is requested there.
    FFromEdit = true;
    trkMidLevel->setValue(position);
    FFromEdit = false;
}

} // namespace qv
