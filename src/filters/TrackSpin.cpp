/*
 * Builds a label, a slider and a spin edit in one grid row and ties the last two together. Each
 * handler silences the other control while writing to it, so a change crosses over once and does
 * not echo back. The handlers are connected after the starting values are set, so building the row
 * does not call onChange.
 */
#include "TrackSpin.h"

#include "view/KivSpin.h"

#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <cmath>

namespace qv {

void TTrackSpin::SetEnabled(bool enabled) const {
    Label->setEnabled(enabled);
    Track->setEnabled(enabled);
    Spin->setEnabled(enabled);
}

TTrackSpin MakeTrackSpin(QWidget* parent, QGridLayout* grid, int row, const TTrackSpinSetup& setup,
                         std::function<void()> onChange) {
    TTrackSpin pair;
    pair.Label = new QLabel(setup.Caption, parent);
    pair.Track = new QSlider(Qt::Horizontal, parent);
    pair.Track->setObjectName(QStringLiteral("trk") + setup.Name);
    pair.Track->setRange(setup.TrackMin, setup.TrackMax);
    pair.Track->setTickInterval(setup.Tick);
    pair.Track->setTickPosition(QSlider::TicksBelow);
    pair.Track->setMinimumWidth(240);
    pair.Spin = new TKivSpin(parent);
    pair.Spin->setObjectName(QStringLiteral("edt") + setup.Name);
    pair.Spin->SetFloatFormat(QStringLiteral("0.00"));
    pair.Spin->SetIncrement(setup.Increment);
    pair.Spin->SetMinValue(setup.SpinMin);
    pair.Spin->SetMaxValue(setup.SpinMax);
    pair.Spin->SetValue(setup.Value);
    // The range has to be set before this, since a slider holds its value to its current range.
    pair.Track->setValue(static_cast<int>(std::nearbyint(setup.Value * setup.Scale)));
    grid->addWidget(pair.Label, row, 0);
    grid->addWidget(pair.Track, row, 1);
    grid->addWidget(pair.Spin, row, 2);

    const double scale = setup.Scale;
    QSlider* track = pair.Track;
    TKivSpin* spin = pair.Spin;
    QObject::connect(track, &QSlider::valueChanged, track, [=](int position) {
        const QSignalBlocker quiet(spin);
        spin->SetValue(static_cast<long double>(position) / scale);
        onChange();
    });
    QObject::connect(spin, &TKivSpin::Change, track, [=] {
        // Unblocked, the rounded position would overwrite the typed number: at scale 10, 1.26
        // moves the bar to 13, which would write back 1.3.
        const QSignalBlocker quiet(track);
        track->setValue(static_cast<int>(std::nearbyint(spin->Value() * scale)));
        onChange();
    });
    return pair;
}

} // namespace qv
