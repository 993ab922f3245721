#pragma once
// The custom zoom dialog: a zoom in percent. The window is created once, so the value it holds
// stays from one showing to the next.
#include <QDialog>

class QLabel;
class QPushButton;

namespace qv {

class TKivSpin;

constexpr int ZoomHelpContext = 440;

class TfrmZoom : public QDialog {
    Q_OBJECT

public:
    explicit TfrmZoom(QWidget* parent = nullptr);

    // After exec() == Accepted the caller applies SetCustomZoom(ZoomPercent()). Always within
    // 1...2400, even when OK was pressed with an out-of-range number still typed in.
    double ZoomPercent() const;

    TKivSpin* edtZoom;
    QLabel* lblPercent;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    void btnOKClick();
};

} // namespace qv
