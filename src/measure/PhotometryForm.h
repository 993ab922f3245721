#pragma once
// TfrmPhotometry: the photometry tool window. Its two pages hold the aperture and annulus radii,
// the standard star's magnitude, how partial pixels and the sky are treated, the camera's gain
// and read noise for the S/N (where the image's header has none), and the colour the apertures
// are drawn in. The window holds no apertures: it tells the main window, which owns
// them, when they must be restyled, recomputed or cleared.
#include "Aperture.h"

#include <QColor>
#include <QWidget>
#include <cstdint>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace qv {

class TKivSpin;

constexpr int PhotometryHelpContext = 241;

class TfrmPhotometry : public QWidget {
    Q_OBJECT
public:
    explicit TfrmPhotometry(QWidget* parent = nullptr);

    TApertureRadii Radii() const;
    TPhotometrySettings Settings() const;
    std::uint32_t ApertureColour() const { return FColour; }

    // The colour dialog: an invalid colour cancels. Replaceable so that tests need no dialog.
    std::function<QColor(const QColor&)> ChooseColour;

    QTabWidget* PageControl1;
    TKivSpin* edtRad1;
    TKivSpin* edtRad2;
    TKivSpin* edtRad3;
    QPushButton* btnClear;
    TKivSpin* edtStdStar;
    QCheckBox* chkPartialPixels;
    QGroupBox* grpBackground;
    QRadioButton* radMedian;
    QRadioButton* radMode;
    QLabel* Image1;
    QPushButton* btnSet;
    QGroupBox* grpCamera;
    TKivSpin* edtGain;
    TKivSpin* edtReadNoise;

signals:
    // The window was shown (photometry mode begins) or closed (it ends).
    void Shown();
    void Closed();
    // Every aperture takes the radii and colour now shown, and all are computed.
    void RestyleApertures();
    // All apertures are computed again with the settings now shown.
    void ComputeApertures();
    void ClearApertures();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* CreateAperturesPage();
    QWidget* CreateSettingsPage();
    void edtRad1Change();
    void btnSetClick();
    void PaintSwatch();

    std::uint32_t FColour = 0xFFFF00;
    QButtonGroup* FBackgroundGroup;
};

} // namespace qv
