/*
 * Runs the steps of a scan as modal dialogs: pick a device, set its options, acquire the picture.
 * The functions work on the TSaneScanner passed in, so options stored by AskScanOptions are on it
 * when AcquireFromScanner later calls Acquire. Each dialog lives on the stack, and its function
 * returns once the user or the scan has finished with it. The blocking Acquire call runs on a
 * worker thread while a local event loop keeps the windows responsive.
 */
#include "app/ScannerDialogs.h"

#include "app/ScanOptionsForm.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

#include <thread>

namespace qv {

namespace {

QString SourceText(const TScanSource& source) {
    return QStringLiteral("%1 %2 (%3)")
        .arg(QString::fromStdString(source.Vendor), QString::fromStdString(source.Model),
             QString::fromStdString(source.Name));
}

} // namespace

int SelectScannerSource(QWidget* parent, TSaneScanner& scanner) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("frmSelectSource"));
    dialog.setWindowTitle(QStringLiteral("Select Source"));
    auto* lstSources = new QListWidget(&dialog);
    lstSources->setObjectName(QStringLiteral("lstSources"));
    // Rows are added in the order of Sources(), so a row number doubles as the index of its
    // source.
    for (const TScanSource& source : scanner.Sources())
        lstSources->addItem(SourceText(source));
    if (lstSources->count() > 0) lstSources->setCurrentRow(0);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QPushButton* btnOK = buttons->button(QDialogButtonBox::Ok);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // With no devices OK stays disabled, which leaves Cancel as the way out.
    btnOK->setEnabled(lstSources->count() > 0);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(lstSources, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);

    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(lstSources);
    layout->addWidget(buttons);

    if (dialog.exec() != QDialog::Accepted) return -1;
    return lstSources->currentRow(); // -1 when the list is empty
}

bool AskScanOptions(QWidget* parent, TSaneScanner& scanner, const std::string& source) {
    std::vector<TScanOption> options = scanner.Options(source);
    if (options.empty()) return true;
    TfrmScanOptions dialog(source, std::move(options), parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    // Cleared only after OK, so a cancelled dialog leaves the earlier options in place.
    scanner.ClearOptions();
    for (const auto& [name, value] : dialog.Values())
        scanner.SetOption(name, value);
    return true;
}

bool AcquireFromScanner(QWidget* parent, TSaneScanner& scanner, const std::string& source,
                        TScannedImage& out) {
    QProgressDialog progress(QStringLiteral("Scanning..."), QStringLiteral("Cancel"), 0, 100,
                             parent);
    progress.setObjectName(QStringLiteral("frmScanProgress"));
    progress.setWindowTitle(QStringLiteral("Acquire"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    // By default a value of 100 would reset and hide the dialog while Acquire may still be
    // running.
    progress.setAutoClose(false);
    progress.setAutoReset(false);

    // Set on the GUI thread while the worker's Acquire holds it, hence atomic.
    std::atomic<bool> cancel{false};
    QObject::connect(&progress, &QProgressDialog::canceled, [&cancel] { cancel = true; });

    // The thread reaches the dialog and the loop only through queued calls; the loop runs until
    // the thread has posted its last one, and objects drop calls still queued when they go.
    QEventLoop loop;
    int result = -1;
    std::thread worker([&] {
        result = scanner.Acquire(source, out, cancel, [&progress](int percent) {
            QMetaObject::invokeMethod(
                &progress, [&progress, percent] { progress.setValue(percent); },
                Qt::QueuedConnection);
        });
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    progress.show();
    loop.exec();
    // Waiting here makes the worker's write to result visible and keeps the locals it captured
    // alive until it has ended.
    worker.join();
    // A Cancel that comes too late to stop the scan still counts: the answer is false even when
    // Acquire returned 0.
    return result == 0 && !cancel;
}

} // namespace qv
