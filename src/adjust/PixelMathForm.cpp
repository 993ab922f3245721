/*
 * Builds the operator buttons and the value box, and turns their state into a parameter record.
 * Params reads the controls afresh at each call, so no second copy of the choices can fall out of
 * step. Picking an operator updates whether the value box is enabled, and OK hands the current
 * record to the session that MakeSession created.
 */
#include "PixelMathForm.h"

#include "view/KivSpin.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace qv {

namespace {

// Must follow the order of TPixelOperator: the index picks the label and the button, and Params
// casts it back to the operator.
constexpr const char* OperatorNames[] = {"Add", "Subtract", "Multiply", "Divide", "Mod",
                                         "Log", "And",      "Or",       "Xor"};
// Example: Or has index 7, so it lands in row 2 of column 1.
constexpr int OperatorRows = 5; // two columns, filled top to bottom

} // namespace

TfrmPixelMath::TfrmPixelMath(IAdjustHost& host, QWidget* parent)
    : TfrmAdjust(host, parent, QStringLiteral("Pixel Math"), 331) {
    setObjectName(QStringLiteral("frmPixelMath"));
    const TPixelMathParams defaults;
    grpOperator = new QGroupBox(QStringLiteral("Operator"), this);
    grpOperator->setObjectName(QStringLiteral("grpOperator"));
    auto* grid = new QGridLayout(grpOperator);
    for (int i = 0; i < static_cast<int>(radOperator.size()); ++i) {
        auto* button = new QRadioButton(QString::fromLatin1(OperatorNames[i]), grpOperator);
        button->setObjectName(QStringLiteral("radOperator%1").arg(i));
        grid->addWidget(button, i % OperatorRows, i / OperatorRows);
        radOperator[static_cast<std::size_t>(i)] = button;
        // A change of choice toggles two buttons, one off and one on; only the one switched on
        // needs handling.
        connect(button, &QRadioButton::toggled, this, [this](bool on) {
            if (on) OperatorChange();
        });
    }

    grpValue = new QGroupBox(QStringLiteral("Value"), this);
    grpValue->setObjectName(QStringLiteral("grpValue"));
    lblValue = new QLabel(QStringLiteral("Value"), grpValue);
    lblValue->setObjectName(QStringLiteral("lblValue"));
    edtValue = new TKivSpin(grpValue);
    edtValue->setObjectName(QStringLiteral("edtValue"));
    edtValue->SetFloatFormat(QStringLiteral("0.00"));
    edtValue->SetIncrement(1);
    edtValue->SetMinValue(-PixelMathValueLimit);
    edtValue->SetMaxValue(PixelMathValueLimit);
    edtValue->SetDefaultValue(defaults.Value);
    edtValue->SetValue(defaults.Value);
    auto* row = new QHBoxLayout(grpValue);
    row->addWidget(lblValue);
    row->addWidget(edtValue, 1);
    AddParameterGroup(grpOperator);
    AddParameterGroup(grpValue);
    // Comes after all the controls exist, because checking the button runs OperatorChange at once,
    // which reads every button and the value box.
    radOperator[static_cast<std::size_t>(defaults.Operator)]->setChecked(true);

    // Only OK and Cancel: nothing is previewed, and the last choices are kept rather than reset.
    chkPreview->setChecked(false);
    chkPreview->hide();
    btnReset->hide();
}

TPixelMathParams TfrmPixelMath::Params() const {
    TPixelMathParams p;
    // With no button checked, the record keeps its default operator, Add.
    for (std::size_t i = 0; i < radOperator.size(); ++i)
        if (radOperator[i]->isChecked()) p.Operator = static_cast<TPixelOperator>(i);
    p.Value = static_cast<float>(edtValue->Value());
    return p;
}

std::unique_ptr<IProcessSession> TfrmPixelMath::MakeSession(TDispatcher& dispatcher) {
    // The type must stay TPixelMathSession, since PixelMathSession() casts the form's session to
    // it without a check.
    auto session = std::make_unique<TPixelMathSession>(Host(), dispatcher, PixelMathMessageBase,
                                                       TProgressRule::RowIndex);
    session->HasPreview = false;
    return session;
}

bool TfrmPixelMath::SendOK() {
    // SendPreviewParams does nothing in this dialog, so the choices are passed on here.
    return PixelMathSession().Ok(Params());
}

// Log takes no constant.
void TfrmPixelMath::OperatorChange() {
    // The box is disabled but not cleared, so its number is still there when another operator is
    // picked.
    const bool takesValue = Params().Operator != TPixelOperator::Log;
    lblValue->setEnabled(takesValue);
    edtValue->setEnabled(takesValue);
}

} // namespace qv
