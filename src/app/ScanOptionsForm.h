#pragma once
// Scan options, asked before each scan: the device's own mode, bit depth, resolution and scan
// area, in a dialog built from the options the device reports (a list for a choice, a number box
// for a range). OK remembers the values per device in the settings; the next time they are
// offered again where the device still takes them.
#include "app/SaneScanner.h"

#include <QDialog>
#include <QString>
#include <string>
#include <utility>
#include <vector>

class QPushButton;

namespace qv {

// The settings group of a device's scan options: "Scanner/" and the device's name with "/", ":"
// and the like escaped, so that every device has a group of its own.
QString ScanOptionsSettings(const std::string& device);

class TfrmScanOptions : public QDialog {
    Q_OBJECT
public:
    TfrmScanOptions(const std::string& device, std::vector<TScanOption> options,
                    QWidget* parent = nullptr);

    // The values in the controls, in the options' order, as the scanner takes them.
    std::vector<std::pair<std::string, std::string>> Values() const;
    // The control of an option, named after it ("mode", "tl-x"): a QComboBox for a choice, a
    // QDoubleSpinBox for a range; null when the device does not offer the option.
    QWidget* Control(const std::string& option) const;

    QPushButton* btnOK;
    QPushButton* btnCancel;

    // Remembers the values, then closes.
    void accept() override;

private:
    std::string FDevice;
    std::vector<TScanOption> FOptions;
    std::vector<QWidget*> FControls;
};

} // namespace qv
