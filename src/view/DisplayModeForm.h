#pragma once
// TfrmDisplayMode: the tool window that shows the histogram of grey data and chooses the display
// range (DisplayMin black, DisplayMax white) in one of four modes: "Random Sampling",
// "Min and Max", "User Defined" and "Auto Stretch" (from the sky's median and noise,
// AutoStretch.h). It works on the current image and never owns it.
#include <QWidget>

class QComboBox;
class QLabel;

class QChartView;
class QAreaSeries;
class QAbstractAxis;

namespace qv {

class TFImage;
struct TGreyHistogram;
struct TGreyRange;
class TKivSpin;
class TKivTrackBar;

class TfrmDisplayMode : public QWidget {
    Q_OBJECT
public:
    enum TMode { dmRandomSampling = 0, dmMinMax = 1, dmUserDefined = 2, dmAutoStretch = 3 };

    explicit TfrmDisplayMode(QWidget* parent = nullptr);

    // The current image (may be null or empty).
    void SetImage(TFImage* image) { FImage = image; }
    TFImage* Image() const { return FImage; }

    // Rebuilds the histogram and the limits of the controls; only while the window is visible.
    void RefreshDisplayMode();
    // cmbMode := "Min and Max" without applying it.
    void SelectMinMax();
    // Computes the range of the chosen mode, sets the image's display range and re-renders.
    void ApplyDisplayMode();

    // The mode a newly opened image is shown in: "Min and Max" (the start value) or
    // "Auto Stretch"; other modes count as "Min and Max".
    void SetOpeningMode(TMode mode);
    TMode OpeningMode() const { return FOpeningMode; }
    // A new image is current: selects the opening mode, gives a grey image its range (the loader
    // has already given it Min and Max) and refreshes the window.
    void ShowNewImage();

    // The bars of Series1: 256 for grey images, none otherwise; heights are sample counts.
    int BarCount() const;
    double BarHeight(int i) const;

    QChartView* Chart1;
    QAreaSeries* Series1; // white bars: the area under a step line
    TKivTrackBar* trkBar;
    TKivSpin* edtMin;
    TKivSpin* edtMax;
    QComboBox* cmbMode;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;

signals:
    // DisplayMin/DisplayMax changed and the screen bitmap was rendered: repaint the picture.
    void DisplayChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void trkBarMouseDown();
    void trkBarChange();
    void edtMinKeyDown(int& key, Qt::KeyboardModifiers modifiers);
    void edtMaxKeyDown(int& key, Qt::KeyboardModifiers modifiers);
    void EdgeEntered(TKivSpin* edit, int& key);
    QAbstractAxis* AxisOf(Qt::Orientation orientation) const;
    void FillChart(const TGreyHistogram* histogram);
    void ShowDataRange(const TGreyHistogram& histogram);
    // The edits and thumbs at the image's display range.
    void ShowImageRange();
    // The bottom row's places; the edits as wide as their limits need, the window with them.
    void PlaceControls();
    // The range the chosen mode gives; false after a fault of the statistics.
    bool ModeRange(double& minimum, double& maximum);
    // The Auto Stretch range of the image within its exact data range; false after a fault.
    bool AutoStretchOf(TGreyRange& range);
    void SetControlsEnabled(bool enabled);
    void RenderDisplay();
    bool IsGreyImage() const;

    TFImage* FImage = nullptr;
    TMode FOpeningMode = dmMinMax;
};

} // namespace qv
