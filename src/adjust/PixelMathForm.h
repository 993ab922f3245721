#pragma once
// The Pixel Math dialog: the operator and the constant. No preview; OK runs the worker with its
// progress in the status bar, and the choices stay as they were for the next showing.
#include "AdjustForm.h"
#include "PixelMath.h"

#include <array>

class QLabel;
class QRadioButton;

namespace qv {

class TKivSpin;

class TfrmPixelMath final : public TfrmAdjust {
    Q_OBJECT
public:
    explicit TfrmPixelMath(IAdjustHost& host, QWidget* parent = nullptr);

    QGroupBox* grpOperator;
    std::array<QRadioButton*, 9> radOperator; // in TPixelOperator order
    QGroupBox* grpValue;
    QLabel* lblValue;
    TKivSpin* edtValue;

    TPixelMathParams Params() const;

protected:
    std::unique_ptr<IProcessSession> MakeSession(TDispatcher& dispatcher) override;
    void SendPreviewParams() override {}
    bool SendOK() override;
    void ResetControls() override {}

private:
    void OperatorChange();
    TPixelMathSession& PixelMathSession() const {
        return static_cast<TPixelMathSession&>(*Session());
    }
};

} // namespace qv
