#pragma once
// A track bar and its spin edit that mirror each other, as the frequency and wavelet dialogs pair
// them: moving the bar writes position / Scale into the spin; typing into the spin moves the bar
// to value x Scale, rounded, leaving the typed text as it is. Either way onChange runs once.
#include <QString>
#include <functional>

class QGridLayout;
class QLabel;
class QSlider;
class QWidget;

namespace qv {

class TKivSpin;

struct TTrackSpinSetup {
    QString Name;    // "Size" gives trkSize and edtSize
    QString Caption; // the label's text
    int TrackMin = 1;
    int TrackMax = 100;
    int Tick = 10;
    double Scale = 1;
    long double SpinMin = 0;
    long double SpinMax = 100;
    long double Increment = 1;
    long double Value = 1;
};

struct TTrackSpin {
    QLabel* Label = nullptr;
    QSlider* Track = nullptr;
    TKivSpin* Spin = nullptr;

    void SetEnabled(bool enabled) const;
};

// The three controls on row `row` of grid (label, bar, spin), children of parent.
TTrackSpin MakeTrackSpin(QWidget* parent, QGridLayout* grid, int row, const TTrackSpinSetup& setup,
                         std::function<void()> onChange);

} // namespace qv
