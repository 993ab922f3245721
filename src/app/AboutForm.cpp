/*
 * Builds the About dialog and turns the program's version text into the four-part form it shows.
 * The constructor passes the build's version through FourPartVersion and puts the result under the
 * enlarged product name, above the button row. OK closes the dialog through accept.
 */
#include "AboutForm.h"

#include "view/DialogButtons.h"
#include "view/HelpViewer.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <charconv>

namespace qv {

std::string FourPartVersion(const std::string& version) {
    std::string parts[4] = {"0", "0", "0", "0"};
    const char* p = version.data();
    const char* end = p + version.size();
    for (int i = 0; i < 4; ++i) {
        unsigned number = 0;
        const auto [next, error] = std::from_chars(p, end, number);
        if (error != std::errc()) return {};
        parts[i] = std::to_string(number);
        p = next;
        if (p == end) break;
        if (*p != '.' || i == 3) return {};
        ++p;
    }
    if (p != end) return {};
    return parts[0] + "." + parts[1] + "." + parts[2] + "." + parts[3];
}

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About"));
    InstallHelpContext(this, AboutHelpContext);

    lblProduct = new QLabel(QStringLiteral("Quorvel Image 3.0 Pro"), this);
    lblProduct->setObjectName(QStringLiteral("lblProduct"));
    QFont big = lblProduct->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    lblProduct->setFont(big);

    // An unreadable version leaves the label empty rather than showing half a number.
    const std::string version = FourPartVersion(QV_VERSION);
    lblVersion = new QLabel(
        version.empty() ? QString() : QStringLiteral("Ver: ") + QString::fromStdString(version),
        this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));

    const TDialogButtons buttons = MakeDialogButtons(this, false);
    btnOK = buttons.OK;

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblProduct);
    layout->addWidget(lblVersion);
    layout->addWidget(buttons.Box);

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace qv
