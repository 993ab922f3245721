#pragma once
// Scanning through SANE. One object owns one SANE session: sane_init on first use, sane_exit when
// the object goes. SANE keeps its state per process, so only one object may be alive at a time.
//
// Conventions: the functions return 0 on success and -1 on failure; a failure is never reported
// to the user (a scanner that does not answer leaves the window as it was). Acquire may run on a
// worker thread while no other call is made on the object.
#include "core/fimage.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qv {

struct TScanSource {
    std::string Name, Vendor, Model, Type;
};

// A scanned picture as the image document takes it: Desc.Bits points into Pixels.
struct TScannedImage {
    std::vector<std::uint8_t> Pixels;
    TBitmapDesc Desc;
};

class TSaneScanner {
public:
    TSaneScanner() = default;
    ~TSaneScanner();
    TSaneScanner(const TSaneScanner&) = delete;
    TSaneScanner& operator=(const TSaneScanner&) = delete;

    // Asks SANE for its devices; empty when there are none or SANE cannot start.
    std::vector<TScanSource> Sources();
    // The list the last call to Sources returned.
    const std::vector<TScanSource>& KnownSources() const { return FSources; }

    // Device options set by name before each scan, in the order given (a mode change may alter
    // the others). Values as text: "Gray", "254", "10.5", "yes". A value that the device refuses
    // fails the scan.
    void SetOption(const std::string& name, const std::string& value);
    void ClearOptions() { FOptions.clear(); }

    // Scans one picture from the named device. Grey 8 and 16 bits give 8-bit grey with a ramp
    // palette (16-bit samples keep their high byte), 1-bit lineart gives 1 bit with a black and
    // white palette, colour gives 24-bit blue-green-red rows (one or three frames, 16-bit samples
    // keep their high byte). progress gets whole percents, each value once; cancel is polled
    // between reads and stops the scan with -1.
    int Acquire(const std::string& name, TScannedImage& out, const std::atomic<bool>& cancel,
                std::function<void(int percent)> progress);

private:
    bool FStarted = false;
    std::vector<TScanSource> FSources;
    std::vector<std::pair<std::string, std::string>> FOptions;

    bool Start();
};

} // namespace qv
