#pragma once
// SANE's own "test" device, reached through a private configuration folder whose dll.conf names
// only that backend (probing every installed backend would be slow and find real hardware).
// Create it before the scanner object: SANE reads the folder when it starts.
#include "app/SaneScanner.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <dlfcn.h>
#include <string>

namespace qv::test {

class TSaneTestDevice {
public:
    TSaneTestDevice() {
        // SANE unloads the backend at its exit. Kept loaded, the backend's own leaks are named in
        // LeakSanitizer's report, where tests/lsan.supp allows them.
        static void* const backend =
            dlopen(QV_SANE_BACKEND_DIR "/libsane-test.so.1", RTLD_NOW | RTLD_NODELETE);
        (void)backend;
        WriteAll(FFolder.File("dll.conf"), "test\n");
        setenv("SANE_CONFIG_DIR", FFolder.Path().c_str(), 1);
    }

private:
    TTempDir FFolder;
};

// A scan of the area (left, top)-(right, bottom) in mm at 254 dpi: 10 pixels per mm exactly, as
// the device rounds the area to whole millimetres.
inline void SetScanArea(TSaneScanner& scanner, int left, int top, int right, int bottom) {
    scanner.SetOption("resolution", "254");
    scanner.SetOption("tl-x", std::to_string(left));
    scanner.SetOption("tl-y", std::to_string(top));
    scanner.SetOption("br-x", std::to_string(right));
    scanner.SetOption("br-y", std::to_string(bottom));
}

} // namespace qv::test
