/*
 * Builds the dialog's controls and turns their state into a parameter record for the session.
 * Previews and OK both read the controls afresh through Params, so no second copy of the settings
 * has to be kept in step. Choosing a filter type first updates which spins are enabled, then asks
 * for a preview.
 */
#include "FFTFilterForm.h"

#include "view/KivSpin.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

namespace qv {

namespace {

// The group's items and the kind each stands for.
constexpr int KindOfItem[4] = {IdealLowpass, ButterworthLowpass, IdealHighpass,
                               ButterworthHighpass};
// Must keep the order of KindOfItem, as one index picks both a button's text and its kind.
const char* const ItemText[4] = {"Ideal lowpass", "Butterworth lowpass", "Ideal highpass",
                                 "Butterworth highpass"};

} // namespace

TfrmFFTFilter::TfrmFFTFilter(IAdjustHost& host, QWidget* parent)
    : TfrmAdjust(host, parent, QStringLiteral("FFT Filter"), 311) {
    setObjectName(QStringLiteral("frmFFTFilter"));
    const TFFTFilterParams defaults;
    grpFilterType = new QGroupBox(QStringLiteral("Filter Type"), this);
    grpFilterType->setObjectName(QStringLiteral("grpFilterType"));
    auto* types = new QVBoxLayout(grpFilterType);
    for (int i = 0; i < 4; ++i) {
        radType[i] = new QRadioButton(QString::fromLatin1(ItemText[i]), grpFilterType);
        // Set before the signal is connected: the handler reads the spins, which are not made
        // until further down.
        radType[i]->setChecked(KindOfItem[i] == defaults.Kind);
        types->addWidget(radType[i]);
        connect(radType[i], &QRadioButton::toggled, this, [this](bool on) {
            // Choosing another type toggles two buttons, one off and one on; acting on the second
            // alone gives one preview per choice.
            if (!on) return;
            ApplyEnabling();
            RequestPreview();
        });
    }

    grpFilterSettings = new QGroupBox(QStringLiteral("Filter Settings"), this);
    grpFilterSettings->setObjectName(QStringLiteral("grpFilterSettings"));
    auto* grid = new QGridLayout(grpFilterSettings);
    const auto preview = [this] { RequestPreview(); };
    Size = MakeTrackSpin(grpFilterSettings, grid, 0,
                         {"Size", "Strength", 1, 1000, 50, 10, 0.1L, 100, 1, defaults.Strength},
                         preview);
    Size.Spin->SetDefaultValue(0.1L);
    HFE = MakeTrackSpin(
        grpFilterSettings, grid, 1,
        {"HFE", "High frequency emphasis", 1, 100, 5, 100, 0.01L, 1, 0.1L, defaults.Emphasis},
        preview);
    Order = MakeTrackSpin(
        grpFilterSettings, grid, 2,
        {"Order", "Filter order", 1, 20, 1, 1, 1, 20, 1, static_cast<long double>(defaults.Order)},
        preview);
    AddParameterGroup(grpFilterType);
    AddParameterGroup(grpFilterSettings);
    // The opening selection ran no handler, so the enabling is set here, once the three spins
    // exist.
    ApplyEnabling();
}

TFFTFilterParams TfrmFFTFilter::Params() const {
    TFFTFilterParams p;
    for (int i = 0; i < 4; ++i)
        if (radType[i]->isChecked()) p.Kind = KindOfItem[i];
    p.Strength = static_cast<float>(Size.Spin->Value());
    p.Emphasis = static_cast<float>(HFE.Spin->Value());
    // Rounded rather than cut, so a value a hair under 3 still gives order 3.
    p.Order = static_cast<int>(std::nearbyint(Order.Spin->Value()));
    return p;
}

void TfrmFFTFilter::ApplyEnabling() {
    // Params reads the three spins as well as the buttons, so this cannot be called before they
    // are made.
    const int kind = Params().Kind;
    Order.SetEnabled(kind == ButterworthLowpass || kind == ButterworthHighpass);
    HFE.SetEnabled(kind == IdealHighpass || kind == ButterworthHighpass);
}

std::unique_ptr<IProcessSession> TfrmFFTFilter::MakeSession(TDispatcher& dispatcher) {
    // FilterSession casts the session to this very type without a check; the two must change
    // together.
    return std::make_unique<TFFTFilterSession>(Host(), dispatcher, FFTFilterMessageBase);
}

void TfrmFFTFilter::SendPreviewParams() {
    FilterSession().RequestPreview(Params());
}

bool TfrmFFTFilter::SendOK() {
    // The check comes first and shows its own message; when it fails, the session's Ok is not
    // called.
    return FrequencyRunPossible(Host()) && FilterSession().Ok(Params());
}

// The three numbers return to the record's defaults; the chosen filter type stays as it is.
void TfrmFFTFilter::ResetControls() {
    const TFFTFilterParams defaults;
    Size.Spin->SetValue(defaults.Strength);
    HFE.Spin->SetValue(defaults.Emphasis);
    Order.Spin->SetValue(defaults.Order);
}

} // namespace qv
