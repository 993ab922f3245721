/*
 * Runs a modal processing dialog around one session object, which lives from showEvent to done.
 * Changed parameters reach it through SendPreviewParams and OK through SendOK; posted messages
 * come back through FDispatcher to HandleMessage, whose true result ends the dialog as Accepted.
 * From OK until done the parameter groups and the three buttons are disabled, and both ways of
 * closing ask CanClose first.
 */
#include "AdjustForm.h"

#include "view/HelpViewer.h"
#include "view/SystemFont.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qv {

// The dialog owns the buttons as their parent, but the column has no parent until the caller adds
// it to a layout.
TAdjustButtons MakeAdjustButtons(QDialog* dialog) {
    TAdjustButtons b;
    b.Column = new QVBoxLayout;
    b.OK = new QPushButton(QStringLiteral("OK"), dialog);
    b.OK->setObjectName(QStringLiteral("btnOK"));
    b.OK->setDefault(true);
    b.Cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    b.Cancel->setObjectName(QStringLiteral("btnCancel"));
    b.Reset = new QPushButton(QStringLiteral("Reset"), dialog);
    b.Reset->setObjectName(QStringLiteral("btnReset"));
    b.Preview = new QCheckBox(QStringLiteral("Preview"), dialog);
    b.Preview->setObjectName(QStringLiteral("chkPreview"));
    b.Preview->setChecked(true);
    b.Column->addWidget(b.OK);
    b.Column->addWidget(b.Cancel);
    b.Column->addWidget(b.Reset);
    b.Column->addStretch(1);
    b.Column->addWidget(b.Preview);
    QObject::connect(b.Cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return b;
}

TfrmAdjust::TfrmAdjust(IAdjustHost& host, QWidget* parent, const QString& caption,
                       int helpContext)
    : QDialog(parent), FHost(host) {
    setWindowTitle(caption);
    ApplySystemFont(this);
    setModal(true);
    InstallHelpContext(this, helpContext);
    auto* layout = new QHBoxLayout(this);
    FBody = new QVBoxLayout;
    layout->addLayout(FBody, 1);

    // This also fills btnOK, btnReset and chkPreview, so it must come before the connects below.
    layout->addLayout(MakeAdjustButtonsOf(this));

    connect(btnOK, &QPushButton::clicked, this, &TfrmAdjust::btnOKClick);
    connect(btnReset, &QPushButton::clicked, this, [this] { ResetControls(); });
    connect(chkPreview, &QCheckBox::toggled, this, &TfrmAdjust::chkPreviewClick);
    // A message can arrive when no session exists, hence the test. done destroys the session,
    // which is possible here because HandleMessage has already returned.
    FDispatcher.SetHandler([this](int message, std::uintptr_t) {
        if (FSession && FSession->HandleMessage(message)) done(Accepted);
    });
}

// Messages served from here on no longer reach a half-destroyed dialog. FSession is declared after
// FDispatcher, so it is destroyed first and can still wait on the dispatcher.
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
        // Closes from the event loop, not from inside the show event. The session is already gone,
        // so its Close does not run.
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
    // Set before the request below, because a session with previews off ignores it. Changes made
    // while unchecked are caught up by that request.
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
    // Disabled before the worker can start; a refused start enables them again at once, a
    // successful one leaves that to done.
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
    // Close needs the session alive and learns here whether to recompute the display range.
    if (FSession) FSession->Close(result == Accepted);
    FSession.reset();
    EnableControls(true);
    QDialog::done(result);
}

} // namespace qv
