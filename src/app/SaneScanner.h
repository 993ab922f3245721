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

// One of the device's options that the scan options dialog offers, as the device describes it.
// Numbers travel as text in the form SetOption takes ("254", "10.5").
struct TScanOption {
    std::string Name;  // SANE's name: "mode", "resolution", "tl-x" ...
    std::string Title; // the device's own title: "Scan mode"
    std::string Unit;  // "dpi", "mm", "%" or empty
    bool Numeric = false;
    bool Integer = false; // a whole number (SANE_TYPE_INT)
    // A choice: the values the device takes (a string list or a word list).
    std::vector<std::string> Choices;
    // No choices: a range, Min..Max in steps of Step (0: any value).
    double Min = 0, Max = 0, Step = 0;
    std::string Value; // the device's current value, within its range
    // Whether the device takes this text as it stands.
    bool Accepts(const std::string& value) const;
};

// The options offered before a scan, in the order they are set: the mode first (it may change
// what the others allow), the bit depth, the resolution, then the scan area.
constexpr const char* OfferedScanOptions[] = {"mode", "depth", "resolution", "tl-x",
                                              "tl-y", "br-x",  "br-y"};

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

    // The device's offered options that it has and can set now, in the order of
    // OfferedScanOptions; empty when the device cannot be opened.
    std::vector<TScanOption> Options(const std::string& name);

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
