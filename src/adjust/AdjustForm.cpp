#include "AdjustForm.h"

#include "view/HelpViewer.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qv {

TfrmAdjust::TfrmAdjust(IAdjustHost& host, QWidget* parent, const QString& caption,
                       int helpContext)
    : QDialog(parent), FHost(host) {
    setWindowTitle(caption);
    setModal(true);
    InstallHelpContext(this, helpContext);
    auto* layout = new QHBoxLayout(this);
    FBody = new QVBoxLayout;
    layout->addLayout(FBody, 1);

    auto* buttons = new QVBoxLayout;
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnReset = new QPushButton(QStringLiteral("Reset"), this);
    btnReset->setObjectName(QStringLiteral("btnReset"));
    chkPreview = new QCheckBox(QStringLiteral("Preview"), this);
    chkPreview->setObjectName(QStringLiteral("chkPreview"));
    chkPreview->setChecked(true);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnReset);
    buttons->addStretch(1);
    buttons->addWidget(chkPreview);
    layout->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &TfrmAdjust::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnReset, &QPushButton::clicked, this, [this] { ResetControls(); });
    connect(chkPreview, &QCheckBox::toggled, this, &TfrmAdjust::chkPreviewClick);
    FDispatcher.SetHandler([this](int message, std::uintptr_t) {
        if (FSession && FSession->HandleMessage(message)) done(Accepted);
    });
}

TfrmAdjust::~TfrmAdjust() { FDispatcher.SetHandler(nullptr); }

void TfrmAdjust::AddParameterGroup(QGroupBox* group) {
    FGroups.push_back(group);
    FBody->addWidget(group);
}

void TfrmAdjust::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FSession = MakeSession(FDispatcher);
    FSession->PreviewEnabled = chkPreview->isChecked();
    if (!FSession->Show()) {
        FSession.reset();
        QTimer::singleShot(0, this, [this] { QDialog::done(Rejected); });
        return;
    }
    SetUpForImage();
    RequestPreview();
}

void TfrmAdjust::RequestPreview() {
    if (FSession && chkPreview->isChecked()) SendPreviewParams();
}

void TfrmAdjust::chkPreviewClick(bool checked) {
    if (FSession) FSession->PreviewEnabled = checked;
    if (checked) RequestPreview();
}

void TfrmAdjust::EnableControls(bool enabled) {
    btnOK->setEnabled(enabled);
    btnCancel->setEnabled(enabled);
    btnReset->setEnabled(enabled);
    for (QGroupBox* group : FGroups) group->setEnabled(enabled);
}

void TfrmAdjust::btnOKClick() {
    if (!FSession) return;
    EnableControls(false);
    if (!SendOK()) EnableControls(true);
}

void TfrmAdjust::closeEvent(QCloseEvent* event) {
    if (FSession && !FSession->CanClose()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfrmAdjust::done(int result) {
    // Esc and the close box end here too: nothing closes while the worker runs.
    if (FSession && !FSession->CanClose()) return;
    if (FSession) FSession->Close(result == Accepted);
    FSession.reset();
    EnableControls(true);
    QDialog::done(result);
}

} // namespace qv
