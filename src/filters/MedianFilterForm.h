#pragma once
// The Median / Mean Filter dialog: the filter type and an odd window size from 3 to 11.
#include "MedianCommand.h"
#include "adjust/AdjustForm.h"

class QRadioButton;

namespace qv {

class TKivSpin;

class TfrmMedianFilter final : public TfrmAdjust {
    Q_OBJECT
public:
    explicit TfrmMedianFilter(IAdjustHost& host, QWidget* parent = nullptr);

    QGroupBox* grpFilterType;
    QRadioButton* radMedian;
    QRadioButton* radMean;
    QGroupBox* grpSettings;
    TKivSpin* edtSize;

    TMedianParams Params() const;

protected:
    std::unique_ptr<IProcessSession> MakeSession(TDispatcher& dispatcher) override;
    void SendPreviewParams() override;
    bool SendOK() override;
    void ResetControls() override;

private:
    void edtSizeChange();
    TMedianSession& MedianSession() const { return static_cast<TMedianSession&>(*Session()); }
};

} // namespace qv
