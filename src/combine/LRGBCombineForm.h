#pragma once
// The LRGB Combine dialog: red, green, blue and luminance frames on the page "Files", the colour
// space, background, output depth and alignment area on "Settings". The preview computes only the
// part of the result in view, off the main thread, and again 100 ms after the view or an input
// last changed. A press on the preview places the alignment area; "Align Images" finds the
// offsets of the other frames against red there.
#include "CombineForm.h"
#include "LRGBAlign.h"
#include "LRGBCombine.h"

#include <array>
#include <optional>

class QCheckBox;
class QRadioButton;
class QScrollArea;
class QTabWidget;
class QTimer;

namespace qv {

constexpr int LRGBCombineHelpContext = 551;

class TfrmLRGBCombine final : public TCombineForm {
    Q_OBJECT
public:
    explicit TfrmLRGBCombine(IMessageSink& messages, QWidget* parent = nullptr);

    TChannelControls& Red() { return Channel(0); }
    TChannelControls& Green() { return Channel(1); }
    TChannelControls& Blue() { return Channel(2); }
    TChannelControls& Luminance() { return Channel(3); }
    QTabWidget* PageControl1;
    QGroupBox* grpColorSpace;
    QRadioButton* radHSL;
    QRadioButton* radLab;
    QGroupBox* grpBackground;
    QCheckBox* chkBackground;
    QGroupBox* grpOutput;
    QRadioButton* rad24Bit;
    QRadioButton* rad48Bit;
    QGroupBox* grpAlignSize;
    std::array<QRadioButton*, 4> radAlignSize; // 64, 128, 256, 512
    QCheckBox* chkPreview;
    QPushButton* btnAlign;
    QGroupBox* grpStatus;
    QTimer* Timer1;

    // The parameters the controls give, at full scale s.
    TLRGBCombineParams Params(int s) const;
    // The part of the picture in view.
    TPixelArea VisibleArea() const;
    std::optional<QPoint> AlignPoint() const { return FAlignPoint; }
    int AlignSize() const { return FAlignSize; }
    bool Aligning() const { return FAligning; }

private:
    void btnOpenClick(int i);
    void Image1MouseDown(int x, int y);
    void grpAlignSizeClick();
    void DrawArea();
    void btnPreviewClick();
    void btnAlignClick();
    void btnOKClick();
    // A setting changed: the preview follows when it is automatic.
    void SettingChanged();
    void EnableControls() override;

    std::array<double, 4> FBackground{};
    std::optional<QPoint> FAlignPoint;
    int FAlignSize = 128;
    bool FAligning = false;
};

} // namespace qv
