/*
 * Builds the dialog's controls, keeps the window size odd and turns the controls' state into a
 * TMedianParams. Both SendPreviewParams and SendOK read the controls afresh through Params, so no
 * second copy of the parameters can fall out of step with what the user sees. MakeSession creates
 * the very type that the MedianSession accessor casts to without a check, so the two must change
 * together.
 */
#include "MedianFilterForm.h"

#include "view/KivSpin.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

namespace qv {

TfrmMedianFilter::TfrmMedianFilter(IAdjustHost& host, QWidget* parent)
    : TfrmAdjust(host, parent, QStringLiteral("Median / Mean Filter"), 291) {
    setObjectName(QStringLiteral("frmMedianFilter"));
    const TMedianParams defaults;
    grpFilterType = new QGroupBox(QStringLiteral("Filter Type"), this);
    grpFilterType->setObjectName(QStringLiteral("grpFilterType"));
    radMedian = new QRadioButton(QStringLiteral("Median filter"), grpFilterType);
    radMedian->setObjectName(QStringLiteral("radMedian"));
    radMean = new QRadioButton(QStringLiteral("Mean filter"), grpFilterType);
    radMean->setObjectName(QStringLiteral("radMean"));
    (defaults.FilterType == 0 ? radMedian : radMean)->setChecked(true);
    auto* types = new QVBoxLayout(grpFilterType);
    types->addWidget(radMedian);
    types->addWidget(radMean);

    grpSettings = new QGroupBox(QStringLiteral("Settings"), this);
    grpSettings->setObjectName(QStringLiteral("grpSettings"));
    edtSize = new TKivSpin(grpSettings);
    edtSize->setObjectName(QStringLiteral("edtSize"));
    edtSize->SetFloatFormat(QStringLiteral("0"));
    // Steps of 2 from an odd value stay odd (3, 5, 7, 9, 11); any even value is left to
    // edtSizeChange.
    edtSize->SetIncrement(2);
    edtSize->SetMinValue(3);
    edtSize->SetMaxValue(11);
    edtSize->SetDefaultValue(defaults.Size);
    edtSize->SetValue(defaults.Size);
    auto* row = new QHBoxLayout(grpSettings);
    row->addWidget(new QLabel(QStringLiteral("Filter size"), grpSettings));
    row->addWidget(edtSize);
    AddParameterGroup(grpFilterType);
    AddParameterGroup(grpSettings);

    // Connected only after the defaults are in place, so setting up the controls calls neither
    // handler. The two radio buttons share a parent and exclude each other, so radMedian's signal
    // alone covers a switch in either direction.
    connect(edtSize, &TKivSpin::Change, this, &TfrmMedianFilter::edtSizeChange);
    // A change of type abandons the pass under way and starts one of the new type.
    connect(radMedian, &QRadioButton::toggled, this, [this] { RequestPreview(); });
}

TMedianParams TfrmMedianFilter::Params() const {
    TMedianParams p;
    p.FilterType = radMean->isChecked() ? 1 : 0;
    // Rounded before the cast, which would cut 6.9999 down to 6.
    p.Size = static_cast<int>(std::nearbyint(edtSize->Value()));
    return p;
}

std::unique_ptr<IProcessSession> TfrmMedianFilter::MakeSession(TDispatcher& dispatcher) {
    return std::make_unique<TMedianSession>(Host(), dispatcher, MedianMessageBase);
}

void TfrmMedianFilter::SendPreviewParams() { MedianSession().RequestPreview(Params()); }

bool TfrmMedianFilter::SendOK() { return MedianSession().Ok(Params()); }

void TfrmMedianFilter::ResetControls() {
    const TMedianParams defaults;
    // Coming from the mean filter, this also unchecks radMean and fires the toggled signal, which
    // requests a preview; with the median already chosen no signal is sent.
    radMedian->setChecked(defaults.FilterType == 0);
    radMean->setChecked(defaults.FilterType != 0);
    edtSize->SetValue(defaults.Size);
}

// The size stays odd: an even value is raised by one.
void TfrmMedianFilter::edtSizeChange() {
    const int size = static_cast<int>(std::nearbyint(edtSize->Value()));
    // Both limits are odd, so raising an even size from 4 … 10 cannot leave the range: 10 becomes
    // 11. The even size itself never gets as far as RequestPreview.
    if (size % 2 == 0) {
        edtSize->SetValue(size + 1);
        return;
    }
    RequestPreview();
}

} // namespace qv
