#pragma once
// The RGB Combine dialog: three grey frames as the red, green and blue channels. The preview shows
// the whole result at zoom 1 to 8; once shown, it follows every change of the inputs.
#include "CombineForm.h"
#include "RGBCombine.h"

class QRadioButton;
class QScrollArea;
class QTimer;

namespace qv {

constexpr int RGBCombineHelpContext = 341;

class TfrmRGBCombine final : public TCombineForm {
    Q_OBJECT
public:
    explicit TfrmRGBCombine(IMessageSink& messages, QWidget* parent = nullptr);

    TChannelControls& Red() { return Channel(0); }
    TChannelControls& Green() { return Channel(1); }
    TChannelControls& Blue() { return Channel(2); }
    QGroupBox* grpOutput;
    QRadioButton* rad24Bit;
    QRadioButton* rad48Bit;
    QPushButton* btnZoomIn;
    QPushButton* btnZoomOut;
    // Restarts the shown preview 100 ms after the last change of an input.
    QTimer* Timer1;

    // The parameters the controls give, at full scale s.
    TRGBCombineParams Params(int s) const;

private:
    void btnOpenClick(int i);
    void btnPreviewClick();
    void btnZoomInClick();
    void btnZoomOutClick();
    void btnOKClick();
    void ShowZoom();
    void InputChanged();
    void EnableControls() override;

    int FZoom = 1;
    bool FPreviewShown = false;
};

} // namespace qv
