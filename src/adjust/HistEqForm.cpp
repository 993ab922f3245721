/*
 * Builds the dialog around an empty settings group and sends parameterless preview and OK requests
 * to its session. MakeSession has to create a THistEqSession, because HistEqSession() casts
 * whatever Session() returns to that type without a check.
 */
#include "HistEqForm.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

TfrmHistEq::TfrmHistEq(IAdjustHost& host, QWidget* parent)
    : TfrmAdjust(host, parent, QStringLiteral("Histogram Equalization"), 261) {
    setObjectName(QStringLiteral("frmHistEq"));
    grpSettings = new QGroupBox(QStringLiteral("Settings"), this);
    grpSettings->setObjectName(QStringLiteral("grpSettings"));
    auto* layout = new QVBoxLayout(grpSettings);
    layout->addWidget(new QWidget(grpSettings));
    AddParameterGroup(grpSettings);
    // Nothing to reset, and Enter does not apply it by accident.
    btnReset->hide();
    // In a QDialog an auto-default button becomes the default when it gets focus, so both flags
    // are cleared.
    btnOK->setDefault(false);
    btnOK->setAutoDefault(false);
}

std::unique_ptr<IProcessSession> TfrmHistEq::MakeSession(TDispatcher& dispatcher) {
    return std::make_unique<THistEqSession>(Host(), dispatcher, HistEqMessageBase);
}

void TfrmHistEq::SendPreviewParams() { HistEqSession().RequestPreview({}); }

bool TfrmHistEq::SendOK() { return HistEqSession().Ok({}); }

} // namespace qv
