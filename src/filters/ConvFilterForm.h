#pragma once
// The Convolution Filters dialog: one of the twelve built-in 5 x 5 kernels chosen from a list,
// previewed as soon as it is chosen.
#include "ConvCommand.h"
#include "adjust/AdjustForm.h"

class QListWidget;

namespace qv {

class TfrmFilter final : public TfrmAdjust {
    Q_OBJECT
public:
    explicit TfrmFilter(IAdjustHost& host, QWidget* parent = nullptr);

    QGroupBox* grpFilters;
    QListWidget* lstFilters;

    TConvolutionParams Params() const;

protected:
    std::unique_ptr<IProcessSession> MakeSession(TDispatcher& dispatcher) override;
    void SendPreviewParams() override;
    bool SendOK() override;
    void ResetControls() override;

private:
    TConvFilterSession& FilterSession() const {
        return static_cast<TConvFilterSession&>(*Session());
    }
};

} // namespace qv
