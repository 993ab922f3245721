/*
 * Builds one control per scan option and remembers the chosen values for each device. The
 * constructor fills each control from the stored value if the option accepts it, otherwise from
 * the device's current one. Values turns the controls back into text, which both the caller and
 * accept use. FOptions and FControls run in parallel, and that shared index links an option to its
 * control.
 */
#include "ScanOptionsForm.h"

#include "view/DialogButtons.h"
#include "view/WindowSettings.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

namespace qv {

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

QWidget* MakeChoice(const TScanOption& option, const std::string& value, QWidget* parent) {
    auto* box = new QComboBox(parent);
    for (const std::string& choice : option.Choices)
        box->addItem(Q(choice));
    // findText gives -1 for a value not in the list; the first choice is then selected.
    box->setCurrentIndex(std::max(0, box->findText(Q(value))));
    return box;
}

QWidget* MakeRange(const TScanOption& option, const std::string& value, QWidget* parent) {
    auto* box = new QDoubleSpinBox(parent);
    box->setDecimals(option.Integer ? 0 : 2);
    box->setRange(option.Min, option.Max);
    // A step of 0 means any value is allowed, so the arrows move by 1.
    box->setSingleStep(option.Step > 0 ? option.Step : 1);
    if (!option.Unit.empty()) box->setSuffix(Q(" " + option.Unit));
    // Must follow the decimals and the range, because the box fits a value to them: under its
    // default maximum of 99.99, 254 would be cut.
    box->setValue(std::stod(value));
    return box;
}

} // namespace

QString ScanOptionsSettings(const std::string& device) {
    // A slash in the name would open a subgroup in QSettings. For example, "test:0" gives
    // "Scanner/test%3A0".
    return QStringLiteral("Scanner/") + QString::fromLatin1(QUrl::toPercentEncoding(Q(device)));
}

TfrmScanOptions::TfrmScanOptions(const std::string& device, std::vector<TScanOption> options,
                                 QWidget* parent)
    : QDialog(parent), FDevice(device), FOptions(std::move(options)) {
    setObjectName(QStringLiteral("frmScanOptions"));
    setWindowTitle(QStringLiteral("Scan Options"));
    auto* form = new QFormLayout;
    const std::unique_ptr<QSettings> settings = WindowSettings(ScanOptionsSettings(device));
    for (const TScanOption& option : FOptions) {
        // A remembered value only where the device still takes it.
        const std::string stored = settings->value(Q(option.Name)).toString().toStdString();
        const std::string& value = option.Accepts(stored) ? stored : option.Value;
        QWidget* control = option.Choices.empty() ? MakeRange(option, value, this)
                                                  : MakeChoice(option, value, this);
        control->setObjectName(Q(option.Name));
        form->addRow(Q(option.Title), control);
        // Added for each option without exception, to keep the indexes in step.
        FControls.push_back(control);
    }
    const TDialogButtons buttons = MakeDialogButtons(this);
    btnOK = buttons.OK;
    btnCancel = buttons.Cancel;
    connect(btnOK, &QPushButton::clicked, this, &TfrmScanOptions::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons.Box);
}

std::vector<std::pair<std::string, std::string>> TfrmScanOptions::Values() const {
    std::vector<std::pair<std::string, std::string>> values;
    for (std::size_t i = 0; i < FOptions.size(); ++i) {
        QString text;
        // The constructor makes only combo boxes and number boxes, so a failed cast means a number
        // box.
        if (auto* choice = qobject_cast<QComboBox*>(FControls[i]))
            text = choice->currentText();
        else
            text = QString::number(static_cast<QDoubleSpinBox*>(FControls[i])->value(), 'g', 10);
        values.emplace_back(FOptions[i].Name, text.toStdString());
    }
    return values;
}

QWidget* TfrmScanOptions::Control(const std::string& option) const {
    for (std::size_t i = 0; i < FOptions.size(); ++i)
        if (FOptions[i].Name == option) return FControls[i];
    return nullptr;
}

// Values are stored only here, so cancelling leaves the remembered ones as they were.
void TfrmScanOptions::accept() {
    const std::unique_ptr<QSettings> settings = WindowSettings(ScanOptionsSettings(FDevice));
    for (const auto& [name, value] : Values())
        settings->setValue(Q(name), Q(value));
    QDialog::accept();
}

} // namespace qv
