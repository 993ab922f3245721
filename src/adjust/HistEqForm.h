#pragma once
// The Histogram Equalization dialog: no parameters, only the preview switch.
#include "AdjustForm.h"
#include "HistEqCommand.h"

namespace qv {

class TfrmHistEq final : public TfrmAdjust {
    Q_OBJECT
public:
    explicit TfrmHistEq(IAdjustHost& host, QWidget* parent = nullptr);

    QGroupBox* grpSettings;

protected:
    std::unique_ptr<IProcessSession> MakeSession(TDispatcher& dispatcher) override;
    void SendPreviewParams() override;
    bool SendOK() override;
    void ResetControls() override {}

private:
    THistEqSession& HistEqSession() const { return static_cast<THistEqSession&>(*Session()); }
};

} // namespace qv
