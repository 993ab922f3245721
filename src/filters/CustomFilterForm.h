#pragma once
// The Custom Convolution Filter dialog: a 5 x 5 grid of weights typed by the user and previewed at
// each change, and up to ten named kernels kept in the program's settings. A kernel that cannot
// be used (KernelProblem) is neither stored nor applied: its reason is shown instead.
#include "ConvCommand.h"
#include "adjust/AdjustForm.h"

#include <array>

class QLineEdit;
class QListWidget;

namespace qv {

class TKivSpin;

class TfrmCustomFilter final : public TfrmAdjust {
    Q_OBJECT
public:
    explicit TfrmCustomFilter(IAdjustHost& host, QWidget* parent = nullptr);

    QGroupBox* grpUserFilters;
    QListWidget* lstFilters;
    QPushButton* btnDelete;
    QGroupBox* grpKernel;
    // edt[0] … edt[24] are edt1 … edt25: the top row left to right first.
    std::array<TKivSpin*, 25> edt;
    QLineEdit* edtFilterName;
    QPushButton* btnAdd;

    // The grid as a kernel (an all-zero grid is the identity).
    TConvolutionParams Params() const;
    // The stored kernels listed anew; Delete and Add enabled by the list's length.
    void FillList();

protected:
    std::unique_ptr<IProcessSession> MakeSession(TDispatcher& dispatcher) override;
    void SetUpForImage() override;
    void SendPreviewParams() override;
    bool SendOK() override;
    void ResetControls() override;

private:
    void btnAddClick();
    void btnDeleteClick();
    void lstFiltersClick();
    // The grid's kernel when it can be used; otherwise its reason shown, and false.
    bool UsableKernel(TKernel& kernel) const;
    TCustomFilterSession& FilterSession() const {
        return static_cast<TCustomFilterSession&>(*Session());
    }
};

} // namespace qv
