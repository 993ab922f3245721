#pragma once
// The About box: product name and the program's version.
#include <QDialog>
#include <string>

class QLabel;
class QPushButton;

namespace qv {

constexpr int AboutHelpContext = 660;

// "major.minor.release.build" from a version of one to four dot-separated numbers, the missing
// parts 0; empty when the text is not such a version.
std::string FourPartVersion(const std::string& version);

class TfrmAbout : public QDialog {
    Q_OBJECT

public:
    explicit TfrmAbout(QWidget* parent = nullptr);

    QLabel* lblProduct;
    QLabel* lblVersion;
    QPushButton* btnOK;
};

} // namespace qv
