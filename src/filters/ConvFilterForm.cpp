/*
 * Offers the built-in kernels as a list whose row number is the index into BuiltInKernels. A
 * change of row requests a preview, and both preview and OK take their kernel from Params, so they
 * agree for the same row.
 */
#include "ConvFilterForm.h"

#include <QGroupBox>
#include <QListWidget>
#include <QVBoxLayout>

namespace qv {

TfrmFilter::TfrmFilter(IAdjustHost& host, QWidget* parent)
    : TfrmAdjust(host, parent, QStringLiteral("Convolution Filters"), 141) {
    setObjectName(QStringLiteral("frmFilter"));
    grpFilters = new QGroupBox(QStringLiteral("Filters"), this);
    grpFilters->setObjectName(QStringLiteral("grpFilters"));
    lstFilters = new QListWidget(grpFilters);
    lstFilters->setObjectName(QStringLiteral("lstFilters"));
    for (const TNamedKernel& kernel : BuiltInKernels())
        lstFilters->addItem(QString::fromLatin1(kernel.Name));
    // Done before the signal is connected, so building the dialog requests no preview.
    lstFilters->setCurrentRow(0);
    auto* layout = new QVBoxLayout(grpFilters);
    layout->addWidget(lstFilters);
    AddParameterGroup(grpFilters);
    connect(lstFilters, &QListWidget::currentRowChanged, this, [this] { RequestPreview(); });
}

TConvolutionParams TfrmFilter::Params() const {
    // The current row is -1 when nothing is current; the first kernel then stands in.
    const int row = std::max(lstFilters->currentRow(), 0);
    return {BuiltInKernels()[static_cast<std::size_t>(row)].Weights};
}

std::unique_ptr<IProcessSession> TfrmFilter::MakeSession(TDispatcher& dispatcher) {
    return std::make_unique<TConvFilterSession>(Host(), dispatcher, ConvFilterMessageBase,
                                                TProgressRule::RowIndex);
}

void TfrmFilter::SendPreviewParams() {
    FilterSession().RequestPreview(Params());
}

bool TfrmFilter::SendOK() {
    return FilterSession().Ok(Params());
}

void TfrmFilter::ResetControls() {
    // The preview follows from currentRowChanged, so none is requested if row 0 was already
    // current.
    lstFilters->setCurrentRow(0);
}

} // namespace qv
