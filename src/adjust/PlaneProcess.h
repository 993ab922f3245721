#pragma once
// One processing command's computation on working planes, shared by its preview thread and its
// worker: both call the same row routines and differ only in where the result goes.
//
// Adding a command means writing its parameter record, a TPlaneProcess built from it (the row
// computation and the grey display mapping) and its dialog; the threads, the protocol and the
// write-back are the framework's.
//
// Conventions: rows are counted from the top; colour rows hold red, green, blue floats per pixel;
// a process is built once per pass from one snapshot of the parameters and is then read-only, so
// several threads may run its rows at once.
#include "core/DataContainer.h"
#include "core/Progress.h"
#include "core/ScreenBitmap.h"
#include "core/fimage.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qv {

// What a computation may know of the image it works on, taken when its planes were filled.
struct TImageFacts {
    int Width = 0;
    int Height = 0;
    TImageKind Kind = TImageKind::Empty;
    float DataMin = 0;
    float DataMax = 0;
    float DisplayMin = 0;
    float DisplayMax = 0;

    bool IsGrey() const { return Kind == TImageKind::Grey16 || Kind == TImageKind::Grey32; }
    // The largest channel value of a colour kind: 255 or 65535.
    float ColourTop() const { return Kind == TImageKind::RGB24 ? 255.0f : 65535.0f; }
};

TImageFacts FactsOf(const TFImage& image);

// The planes of one image: its grey plane or its colour planes, by its kind; the other is null.
struct TPlanes {
    TDataContainer* Grey = nullptr;
    TDataContainerRGB* Colour = nullptr;
};

// How a computation reads its input, which decides where its results can go.
enum class TShape {
    InPlace,       // result row y from input row y alone: written over the input
    Neighbourhood, // result rows read the rows around them: written to a second plane
    WholePlane,    // no rows: RunWhole computes the whole plane in stages
};

class TPlaneProcess {
public:
    virtual ~TPlaneProcess() = default;

    virtual TShape Shape() const { return TShape::InPlace; }

    // Set-up that reads the pixels (a table from the histogram, a blurred copy), run once after
    // the process is made and before any row; the preview and the worker then share the process.
    // False when cancelled or out of memory.
    virtual bool Prepare(TPlanes /*in*/, const TProgress& /*progress*/) { return true; }
    // Instead of Prepare: takes over the set-up of an earlier process of the same command over the
    // same pixels when it serves these parameters too (a blur whose radius did not change). True
    // when taken; Prepare is then not run.
    virtual bool TakeSetUp(const TPlaneProcess& /*earlier*/) { return false; }

    // Grey: the result of row y from the input plane into out (Width samples). InPlace: out may
    // be the input's own row y.
    virtual void GreyRow(const TDataContainer& in, int y, float* out) const = 0;
    // Worker only: what the kept result still needs after GreyRow (a final stretch, say).
    virtual void GreyFinish(float* /*row*/, int /*width*/) const {}
    // Preview only: display bytes (blue, green, red) of a GreyRow result.
    virtual void GreyDisplay(const float* row, std::uint8_t* bgr, int width) const = 0;

    // Colour: the result of row y (3 x Width floats), already within the kind's range.
    virtual void ColourRow(const TDataContainerRGB& in, int y, float* out) const = 0;

    // Bands of rows [first, last), which is how the threads call a process: results into the
    // same rows of out (out may be in for InPlace), and display bytes into the screen bitmap. The
    // defaults go row by row through the routines above; a process whose neighbouring rows share
    // work (a sliding window) overrides both.
    virtual void ValueRows(TPlanes in, int first, int last, TPlanes out) const;
    virtual void DisplayRows(const TImageFacts& facts, TPlanes in, int first, int last,
                             TScreenBitmap& screen) const;

    // WholePlane: the result over the planes themselves, checking cancel inside the work and
    // reporting its stages; the rows above then only serve the preview's display of the result
    // (GreyDisplay; ColourRow is not called). False when cancelled or out of memory.
    virtual bool RunWhole(TPlanes /*planes*/, const TProgress& /*progress*/) const { return true; }

    // True when each sample's result depends on that sample alone (for colour: each channel's on
    // that channel alone). For the integer kinds the threads then tabulate the results of all
    // 65536 levels once per pass and look every sample up.
    virtual bool IsPointOperation() const { return false; }

    // Memory the process takes for itself beside the planes (a blurred copy made by Prepare, the
    // work planes of a whole-plane run), for the run's estimate before anything is allocated.
    virtual std::size_t OwnBytes() const { return 0; }
};

// The results of a point operation on an integer kind for every input level, made by running the
// process's own rows over a ramp of all 65536 levels, so a lookup gives exactly what the rows give.
struct TPointResults {
    int Channels = 1;
    bool SameForAllChannels = false;
    // Colour channels whose every level up to the kind's top is its own result: the worker
    // leaves them as they are.
    bool Unchanged[3] = {false, false, false};
    std::vector<float> Kept[3];           // what the worker keeps, per channel
    std::vector<std::uint8_t> Shown[3];   // what the preview shows, per channel (red first)
    // Shown's size: three bytes past the last level, as the preview reads four bytes at a level.
    static constexpr std::size_t ShownSize = 65536 + 3;

    void WorkerRow(const float* in, float* out, int samples) const;
    void PreviewGreyRow(const float* in, std::uint8_t* bgr, int width) const;
    void PreviewColourRow(const float* rgb, std::uint8_t* bgr, int width) const;
};

// Null unless the process is a point operation and the kind is RGB24, RGB48 or Grey16.
std::unique_ptr<TPointResults> TabulatePoint(const TPlaneProcess& process,
                                             const TImageFacts& facts);

// The worker's percentage after the row with index r of height rows: most commands count the
// rows done (r + 1), some the row index r.
enum class TProgressRule { RowsDone, RowIndex };

// Colour display bytes of a result row: clamped, rounded, 48-bit values shifted right by 8.
void ColourDisplay(const float* rgb, std::uint8_t* bgr, int width, TImageKind kind);
// Grey display bytes for a linear mapping of [low, high] onto 0..255:
// round((v - low) * 255 / (high - low)) in double precision, clamped (NaN to black).
void LinearGreyDisplay(const float* row, std::uint8_t* bgr, int width, double low, double high);

// A 65536-entry table of a point operation, looked up at the rounded sample.
class TPointTable {
public:
    TPointTable() : FValues(65536) {}
    float& operator[](int i) { return FValues[static_cast<std::size_t>(i)]; }
    float operator[](int i) const { return FValues[static_cast<std::size_t>(i)]; }
    // The entry at round(v), v limited to 0..65535 (NaN to 0).
    float Lookup(float v) const;

private:
    std::vector<float> FValues;
};

} // namespace qv
