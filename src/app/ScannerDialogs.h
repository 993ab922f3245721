#pragma once
// The scanner's windows: the source list, the scan options and the progress of a scan.
#include "app/SaneScanner.h"

#include <string>

class QWidget;

namespace qv {

// Shows "Select Source" with the scanner's devices; the index picked in
// scanner.KnownSources(), or -1 when cancelled or there is none.
int SelectScannerSource(QWidget* parent, TSaneScanner& scanner);

// Shows the device's scan options (TfrmScanOptions); on OK they replace the options set on the
// scanner before. False when cancelled. A device that reports none scans with its own settings.
bool AskScanOptions(QWidget* parent, TSaneScanner& scanner, const std::string& source);

// Scans from the named device on a worker thread while a progress dialog keeps the window
// alive; its Cancel stops the scan. True when a picture arrived in out.
bool AcquireFromScanner(QWidget* parent, TSaneScanner& scanner, const std::string& source,
                        TScannedImage& out);

} // namespace qv
