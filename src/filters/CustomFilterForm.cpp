/*
 * Lets the user type a 5 x 5 kernel, preview and apply it, and keep it under a name. The spin
 * boxes hold the working kernel: Params reads them afresh for preview, OK and Add, and clicking a
 * stored name writes its weights back into them. KernelProblem stands before each use, silently
 * for previews and with a message for OK and Add. The list mirrors the settings store and is
 * refilled after each successful change.
 */
#include "CustomFilterForm.h"

#include "CustomKernelStore.h"
#include "view/KivSpin.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace qv {

TfrmCustomFilter::TfrmCustomFilter(IAdjustHost& host, QWidget* parent)
    : TfrmAdjust(host, parent, QStringLiteral("Custom Convolution Filter"), 281) {
    setObjectName(QStringLiteral("frmCustomFilter"));
    grpUserFilters = new QGroupBox(QStringLiteral("User-defined Filters"), this);
    grpUserFilters->setObjectName(QStringLiteral("grpUserFilters"));
    lstFilters = new QListWidget(grpUserFilters);
    lstFilters->setObjectName(QStringLiteral("lstFilters"));
    btnDelete = new QPushButton(QStringLiteral("Delete"), grpUserFilters);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    auto* list = new QVBoxLayout(grpUserFilters);
    list->addWidget(lstFilters);
    list->addWidget(btnDelete);

    grpKernel = new QGroupBox(QStringLiteral("Filter Kernel"), this);
    grpKernel->setObjectName(QStringLiteral("grpKernel"));
    auto* kernel = new QVBoxLayout(grpKernel);
    auto* grid = new QGridLayout;
    // Index 7 becomes edt8 in grid row 1, column 2, counted from 0. The same order is used by
    // TKernel and the stored text.
    for (int i = 0; i < 25; ++i) {
        TKivSpin* spin = new TKivSpin(grpKernel);
        spin->setObjectName(QStringLiteral("edt%1").arg(i + 1));
        spin->SetFloatFormat(QStringLiteral("0.00"));
        spin->SetIncrement(1);
        // The same limits as KernelProblem checks; change them together.
        spin->SetMinValue(-16383);
        spin->SetMaxValue(16383);
        // Set before Change is connected, so building the grid requests no preview.
        spin->SetValue(0);
        grid->addWidget(spin, i / 5, i % 5);
        connect(spin, &TKivSpin::Change, this, [this] { RequestPreview(); });
        edt[static_cast<std::size_t>(i)] = spin;
    }
    kernel->addLayout(grid);
    auto* naming = new QHBoxLayout;
    naming->addWidget(new QLabel(QStringLiteral("Filter name"), grpKernel));
    edtFilterName = new QLineEdit(grpKernel);
    edtFilterName->setObjectName(QStringLiteral("edtFilterName"));
    naming->addWidget(edtFilterName, 1);
    btnAdd = new QPushButton(QStringLiteral("Add"), grpKernel);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    naming->addWidget(btnAdd);
    kernel->addLayout(naming);
    AddParameterGroup(grpUserFilters);
    AddParameterGroup(grpKernel);

    connect(btnAdd, &QPushButton::clicked, this, &TfrmCustomFilter::btnAddClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmCustomFilter::btnDeleteClick);
    connect(lstFilters, &QListWidget::itemClicked, this, &TfrmCustomFilter::lstFiltersClick);
    // Comes last because it needs the list and both buttons.
    FillList();
}

TConvolutionParams TfrmCustomFilter::Params() const {
    TKernel grid;
    // Fills all 25 weights, which start uninitialised. The spin values are narrowed to float here,
    // so checks and filtering see the same numbers.
    for (std::size_t i = 0; i < grid.size(); ++i)
        grid[i] = static_cast<float>(edt[i]->Value());
    return {AssembleKernel(grid)};
}

void TfrmCustomFilter::FillList() {
    lstFilters->clear();
    lstFilters->addItems(CustomKernelNames());
    btnDelete->setEnabled(lstFilters->count() > 0);
    // SaveCustomKernel does not count kernels, so the limit rests on this button: with nine names
    // Add is enabled, with ten it is not.
    btnAdd->setEnabled(lstFilters->count() < MaxCustomKernels);
}

bool TfrmCustomFilter::UsableKernel(TKernel& kernel) const {
    // The caller's kernel is overwritten even when the result is false.
    kernel = Params().Kernel;
    const std::string problem = KernelProblem(kernel);
    if (problem.empty()) return true;
    ShowError(Host().Messages(), problem);
    return false;
}

std::unique_ptr<IProcessSession> TfrmCustomFilter::MakeSession(TDispatcher& dispatcher) {
    return std::make_unique<TCustomFilterSession>(Host(), dispatcher, CustomFilterMessageBase,
                                                  TProgressRule::RowIndex);
}

// Another window may have changed the store since the dialog was last shown.
void TfrmCustomFilter::SetUpForImage() {
    FillList();
}

// A kernel that cannot be used is not previewed: the last usable one stays on screen.
void TfrmCustomFilter::SendPreviewParams() {
    const TConvolutionParams params = Params();
    // Does not go through UsableKernel, which would put up a message while the user is still
    // typing.
    if (KernelProblem(params.Kernel).empty()) FilterSession().RequestPreview(params);
}

bool TfrmCustomFilter::SendOK() {
    TKernel kernel;
    // The session is asked only once the kernel has passed; a refused kernel returns false after
    // its message.
    return UsableKernel(kernel) && FilterSession().Ok({kernel});
}

void TfrmCustomFilter::ResetControls() {
    for (TKivSpin* spin : edt) {
        // Keeps each box from requesting its own preview while the grid is half reset; the single
        // request after the loop sees the finished grid.
        const QSignalBlocker quiet(spin);
        spin->SetValue(0);
    }
    RequestPreview();
}

void TfrmCustomFilter::btnAddClick() {
    const QString name = edtFilterName->text();
    if (name.isEmpty()) return;
    TKernel kernel;
    // Checked before saving, so an unusable kernel never reaches the store from here.
    if (!UsableKernel(kernel)) return;
    if (!SaveCustomKernel(name, kernel)) {
        TaskMessage(Host().Messages(), "Error", "Error Saving the Filter", TMsgIcon::Error, mbOK,
                    "Failed to make a new entry for " + name.toStdString() + ".");
        // The typed name stays in its field, ready to be corrected.
        return;
    }
    edtFilterName->clear();
    FillList();
}

void TfrmCustomFilter::btnDeleteClick() {
    const QListWidgetItem* item = lstFilters->currentItem();
    // An item can be current without being selected; deleting needs both, so a kernel that is not
    // highlighted is left alone.
    if (!item || !item->isSelected()) return;
    DeleteCustomKernel(item->text());
    FillList();
}

// The stored weights into the grid; a text that is not a whole kernel leaves the weights read
// before the fault in place.
void TfrmCustomFilter::lstFiltersClick() {
    const QListWidgetItem* item = lstFilters->currentItem();
    if (!item) return;
    TKernel weights{};
    const std::optional<QString> text = CustomKernelText(item->text());
    // A missing entry counts as nothing read. For "1:2:x" the result is 2: edt1 and edt2 change,
    // the other boxes keep their values and the error is shown.
    const int read = text ? ReadKernelText(text->toStdString(), weights) : 0;
    for (int i = 0; i < read; ++i) {
        const QSignalBlocker quiet(edt[static_cast<std::size_t>(i)]);
        edt[static_cast<std::size_t>(i)]->SetValue(weights[static_cast<std::size_t>(i)]);
    }
    if (read < 25) ShowErrorNumber(Host().Messages(), 7002);
    // One request for the whole grid, made even after a partial read because some weights may have
    // changed.
    RequestPreview();
}

} // namespace qv
