/*
 * Builds the dialog's three channel controls and passes their values to the adjustment session. A
 * change of a control asks for a preview; SendPreviewParams and SendOK both read the values
 * through Params, so preview and result start from the same numbers.
 */
#include "ColBalanceForm.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QSlider>

namespace qv {

TfrmColBalance::TfrmColBalance(IAdjustHost& host, QWidget* parent)
    : TfrmAdjust(host, parent, QStringLiteral("Color Balance"), 271) {
    setObjectName(QStringLiteral("frmColBalance"));
    grpColorBalance = new QGroupBox(QStringLiteral("Color Balance"), this);
    grpColorBalance->setObjectName(QStringLiteral("grpColorBalance"));
    auto* grid = new QGridLayout(grpColorBalance);
    const auto preview = [this] { RequestPreview(); };
    int row = 0;
    // Goes through pointers to the members, so that one body builds all three pairs, in grid rows
    // 0 to 2 from red to blue.
    for (auto [pair, name] :
         {std::pair{&Red, QStringLiteral("Red")}, std::pair{&Green, QStringLiteral("Green")},
          std::pair{&Blue, QStringLiteral("Blue")}})
        *pair = MakeTrackSpin(grpColorBalance, grid, row++,
                              {name, name, -100, 100, 10, 1, -100, 100, 1, 0}, preview);
    AddParameterGroup(grpColorBalance);
}

TColBalanceParams TfrmColBalance::Params() const {
    return {static_cast<float>(Red.Track->value()), static_cast<float>(Green.Track->value()),
            static_cast<float>(Blue.Track->value())};
}

std::unique_ptr<IProcessSession> TfrmColBalance::MakeSession(TDispatcher& dispatcher) {
    // ColBalanceSession casts the session to this very type without a check, so the two must
    // change together.
    return std::make_unique<TColBalanceSession>(Host(), dispatcher, ColBalanceMessageBase);
}

void TfrmColBalance::SendPreviewParams() {
    ColBalanceSession().RequestPreview(Params());
}

bool TfrmColBalance::SendOK() {
    return ColBalanceSession().Ok(Params());
}

void TfrmColBalance::ResetControls() {
    for (const TTrackSpin* pair : {&Red, &Green, &Blue})
        pair->Track->setValue(0);
}

} // namespace qv
