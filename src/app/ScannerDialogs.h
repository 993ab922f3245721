#pragma once
// The scanner's windows: the source list and the progress of a scan.
#include "app/SaneScanner.h"

#include <string>

class QWidget;

namespace qv {

// Shows "Select Source" with the scanner's devices; the index picked in
// scanner.KnownSources(), or -1 when cancelled or there is none.
int SelectScannerSource(QWidget* parent, TSaneScanner& scanner);

// Scans from the named device on a worker thread while a progress dialog keeps the window
// alive; its Cancel stops the scan. True when a picture arrived in out.
bool AcquireFromScanner(QWidget* parent, TSaneScanner& scanner, const std::string& source,
                        TScannedImage& out);

} // namespace qv
