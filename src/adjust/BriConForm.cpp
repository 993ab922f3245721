#include "BriConForm.h"

#include "AdjustForm.h"

#include "view/HelpViewer.h"
#include "view/KivSpin.h"
#include "view/SystemFont.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

namespace qv {

TfrmBriCon::TfrmBriCon(IAdjustHost& host, QWidget* parent, std::function<void()> applyDisplayMode)
    : QDialog(parent), FHost(host), FApplyDisplayMode(std::move(applyDisplayMode)) {
    setObjectName(QStringLiteral("frmBriCon"));
    setWindowTitle(QStringLiteral("Brightness and Contrast"));
    ApplySystemFont(this);
    setModal(true);
    InstallHelpContext(this, 560);
    auto* layout = new QHBoxLayout(this);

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
    layout->addWidget(grpBriCon, 1);

    layout->addLayout(MakeAdjustButtonsOf(this));

    connect(trkBri, &QSlider::valueChanged, this, &TfrmBriCon::trkBriChange);
    connect(edtBri, &TKivSpin::Change, this, &TfrmBriCon::edtBriChange);
    connect(trkCon, &QSlider::valueChanged, this, &TfrmBriCon::trkConChange);
    connect(edtCon, &TKivSpin::Change, this, &TfrmBriCon::edtConChange);
    connect(chkPreview, &QCheckBox::toggled, this, &TfrmBriCon::chkPreviewClick);
    connect(btnReset, &QPushButton::clicked, this, &TfrmBriCon::btnResetClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmBriCon::btnOKClick);
    FDispatcher.SetHandler([this](int message, std::uintptr_t) {
        if (FSession && FSession->HandleMessage(message)) done(Accepted);
    });
}

TfrmBriCon::~TfrmBriCon() {
    FSession.reset();
    FDispatcher.SetHandler(nullptr);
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

void TfrmBriCon::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FSession = std::make_unique<TBriConSession>(FHost, FDispatcher);
    FSession->PreviewEnabled = chkPreview->isChecked();
    FSession->OnRendered = [this] {
        trkBri->repaint();
        trkCon->repaint();
    };
    FSession->OnApplyDisplayMode = FApplyDisplayMode;
    FSession->Show();
    RenderRequest();
}

void TfrmBriCon::RenderRequest() {
    if (FSession && chkPreview->isChecked()) FSession->RequestRender(Params());
}

// Runs only for a new position and never inside itself (setting the edit comes back here).
void TfrmBriCon::trkBriChange(int position) {
    if (position == FLastBri || FBriBusy > 0) return;
    ++FBriBusy;
    FLastBri = position;
    edtBri->SetValue(position);
    RenderRequest();
    --FBriBusy;
}

void TfrmBriCon::edtBriChange() {
    trkBri->setValue(static_cast<int>(std::nearbyint(edtBri->Value())));
}

void TfrmBriCon::trkConChange(int position) {
    edtCon->SetValue(position);
}

void TfrmBriCon::edtConChange() {
    trkCon->setValue(static_cast<int>(std::nearbyint(edtCon->Value())));
    RenderRequest();
}

void TfrmBriCon::chkPreviewClick(bool checked) {
    if (FSession) FSession->PreviewEnabled = checked;
    if (checked) RenderRequest();
}

void TfrmBriCon::btnResetClick() {
    trkBri->setValue(0);
    trkCon->setValue(0);
    RenderRequest();
}

void TfrmBriCon::EnableControls(bool enabled) {
    btnOK->setEnabled(enabled);
    btnCancel->setEnabled(enabled);
    btnReset->setEnabled(enabled);
    grpBriCon->setEnabled(enabled);
}

void TfrmBriCon::btnOKClick() {
    if (!FSession || FSession->Busy()) return;
    EnableControls(false);
    FSession->StartApply(Params());
}

void TfrmBriCon::closeEvent(QCloseEvent* event) {
    if (FSession && FSession->Busy()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfrmBriCon::done(int result) {
    // Esc and the close box end here too: nothing closes while the pixels are rewritten.
    if (FSession && FSession->Busy()) return;
    if (FSession) FSession->Close();
    FSession.reset();
    EnableControls(true);
    QDialog::done(result);
}

} // namespace qv
