#pragma once
// The Levels dialog: the image's histogram above a two-thumb bar for the input black and white
// points, a ramp strip above a second bar for the output points, each point also as a number.
// The range is the kind's (colour) or the data's (grey) at every showing, all points at its ends.
#include "AdjustForm.h"
#include "Levels.h"

#include <vector>

class QAreaSeries;
class QChartView;
class QComboBox;
class QLabel;

namespace qv {

class TKivSpin;
class TKivTrackBar;

class TfrmLevels final : public TfrmAdjust {
    Q_OBJECT
public:
    explicit TfrmLevels(IAdjustHost& host, QWidget* parent = nullptr);

    QGroupBox* grpLevels;
    QGroupBox* grpOutput;
    QComboBox* cmbChannel;
    QCheckBox* chkLog;
    QChartView* Chart1;
    QAreaSeries* Series1; // black steps on white, one per bin
    TKivTrackBar* trkInLevels;
    TKivSpin* edtInMin;
    TKivSpin* edtInMax;
    QLabel* Image1; // the ramp strip in the chosen channel's colour
    TKivTrackBar* trkOutLevels;
    TKivSpin* edtOutMin;
    TKivSpin* edtOutMax;

    TLevelsParams Params() const;
    // The height drawn for bin i (0 for an empty bin).
    double BarHeight(int i) const;

protected:
    std::unique_ptr<IProcessSession> MakeSession(TDispatcher& dispatcher) override;
    void SetUpForImage() override;
    void SendPreviewParams() override;
    bool SendOK() override;
    void ResetControls() override;

private:
    void SetRange(double low, double high, const QString& format);
    void SetUpHistogram();
    void DrawHistogram();
    void DrawStrip();
    float EditValue(const TKivSpin* edit) const;
    void trkInLevelsChanging();
    void trkOutLevelsChanging();
    TLevelsSession& LevelsSession() const { return static_cast<TLevelsSession&>(*Session()); }

    std::vector<double> FCounts;
    // The range's ends and their texts in the edits: an edit showing an end stands for the end
    // itself, so the identity keeps grey data that the edit's two decimals would round.
    double FLow = 0, FHigh = 255;
    QString FLowText, FHighText;
};

} // namespace qv
