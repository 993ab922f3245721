/*
 * Drives a SANE device from opening it to a finished bitmap. Acquire opens the device, sends the
 * stored options, reads one to three raw frames and hands them to BuildPicture, which picks the
 * lineart, grey or colour converter. Options opens the device separately, just to read
 * descriptors, and SetOption only queues text for the next Acquire. Sources, Options and Acquire
 * first go through Start, which initialises SANE if that has not yet succeeded. Device handles are
 * local to a call, so they are closed before the destructor ends the session.
 */
#include "app/SaneScanner.h"

#include <sane/sane.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qv {

namespace {

// Closes the device on every way out of a scan.
class TDeviceHandle {
public:
    // A failed open leaves a null handle instead of throwing, so callers must test Get before
    // using it.
    explicit TDeviceHandle(const std::string& name) {
        if (sane_open(name.c_str(), &FHandle) != SANE_STATUS_GOOD) FHandle = nullptr;
    }
    ~TDeviceHandle() {
        if (FHandle) sane_close(FHandle);
    }
    // A copy would close the same handle twice.
    TDeviceHandle(const TDeviceHandle&) = delete;
    TDeviceHandle& operator=(const TDeviceHandle&) = delete;
    SANE_Handle Get() const { return FHandle; }

private:
    SANE_Handle FHandle = nullptr;
};

// One frame as the device sent it: whole lines of its own format.
struct TFrame {
    SANE_Parameters Params{};
    std::vector<std::uint8_t> Data;
    // Counts whole lines from the bytes received, not from the announced height, so a frame that
    // stops early or had no known height is still measured correctly. A partial last line is
    // dropped.
    int Lines() const {
        return Params.bytes_per_line > 0 ? static_cast<int>(Data.size() / Params.bytes_per_line)
                                         : 0;
    }
};

// Percent of the whole scan, each value handed on once.
class TProgress {
public:
    TProgress(std::function<void(int)> callback) : FCallback(std::move(callback)) {}
    // Frames share the scale equally: halfway through the second of three frames gives (1 + 0.5) *
    // 100 / 3 = 50. FLast starts at -1, so 0 percent is reported too.
    void Report(int frame, int frameCount, double frameFraction) {
        const int percent = static_cast<int>((frame + frameFraction) * 100 / frameCount);
        if (percent == FLast || !FCallback) return;
        FLast = percent;
        FCallback(percent);
    }

private:
    std::function<void(int)> FCallback;
    int FLast = -1;
};

// Option 0 in SANE holds the number of options, so the search starts at 1 and ends at the first
// null descriptor. Group headings may have no name, hence the null test. index is left alone when
// nothing matches.
const SANE_Option_Descriptor* FindOption(SANE_Handle h, const std::string& name, SANE_Int& index) {
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, i);
        if (!d) return nullptr;
        if (d->name && name == d->name) {
            index = i;
            return d;
        }
    }
}

// Looks the option up afresh on each call, because setting one option, such as the mode, can
// change which others are active. An option that is missing, read-only or inactive counts as a
// failure.
bool SetOptionText(SANE_Handle h, const std::string& name, const std::string& value) {
    SANE_Int index = 0;
    const SANE_Option_Descriptor* d = FindOption(h, name, index);
    if (!d || !SANE_OPTION_IS_SETTABLE(d->cap) || !SANE_OPTION_IS_ACTIVE(d->cap)) return false;
    try {
        SANE_Status status = SANE_STATUS_INVAL;
        switch (d->type) {
        case SANE_TYPE_BOOL: {
            SANE_Bool b =
                (value == "yes" || value == "true" || value == "1") ? SANE_TRUE : SANE_FALSE;
            status = sane_control_option(h, index, SANE_ACTION_SET_VALUE, &b, nullptr);
            break;
        }
        case SANE_TYPE_INT: {
            // Text is parsed as a real number and rounded, so "254.0" is taken as 254.
            SANE_Int v = static_cast<SANE_Int>(std::nearbyint(std::stod(value)));
            status = sane_control_option(h, index, SANE_ACTION_SET_VALUE, &v, nullptr);
            break;
        }
        case SANE_TYPE_FIXED: {
            // SANE_Fixed has 16 fraction bits: 10.5 becomes 10.5 * 65536 = 688128.
            SANE_Fixed v = SANE_FIX(std::stod(value));
            status = sane_control_option(h, index, SANE_ACTION_SET_VALUE, &v, nullptr);
            break;
        }
        case SANE_TYPE_STRING: {
            // The device may write the value it really chose back into this buffer, so it must
            // hold the full option size, and at least the text with its terminator.
            std::vector<char> text(std::max<std::size_t>(d->size, value.size() + 1), '\0');
            std::copy(value.begin(), value.end(), text.begin());
            status = sane_control_option(h, index, SANE_ACTION_SET_VALUE, text.data(), nullptr);
            break;
        }
        // Buttons and groups carry no value to set; status stays invalid and the option is
        // refused.
        default:
            break;
        }
        return status == SANE_STATUS_GOOD;
    } catch (const std::exception&) {
        return false; // a value that is not a number
    }
}

// A number as SetOption takes it back: up to four decimals, none for whole numbers.
std::string NumberText(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.4f", value);
    std::string s = text;
    // The four fixed decimals guarantee a point, so trimming stops there and never eats zeros of
    // the whole part: 100 goes from "100.0000" to "100." and then "100". A tiny negative ends as
    // "-0" and is returned as "0".
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

// SANE passes both number types in the same word, so only the option's type tells whether 688128
// means itself or 10.5.
double Unfixed(SANE_Word word, SANE_Value_Type type) {
    return type == SANE_TYPE_FIXED ? SANE_UNFIX(word) : static_cast<double>(word);
}

std::string UnitText(SANE_Unit unit) {
    switch (unit) {
    case SANE_UNIT_PIXEL:
        return "pixels";
    case SANE_UNIT_BIT:
        return "bits";
    case SANE_UNIT_MM:
        return "mm";
    case SANE_UNIT_DPI:
        return "dpi";
    case SANE_UNIT_PERCENT:
        return "%";
    case SANE_UNIT_MICROSECOND:
        return "us";
    default:
        return {};
    }
}

// Reads a single value with its constraint: strings from a list, numbers from a list or a range.
// Free strings and arrays are not offered.
bool ReadOption(SANE_Handle h, SANE_Int index, const SANE_Option_Descriptor& d, TScanOption& o) {
    o.Name = d.name;
    o.Title = d.title && *d.title ? d.title : d.name;
    o.Unit = UnitText(d.unit);
    if (d.type == SANE_TYPE_STRING) {
        if (d.constraint_type != SANE_CONSTRAINT_STRING_LIST || d.size <= 0) return false;
        // One byte more than the device's size keeps the text terminated even if the device fills
        // it completely.
        std::vector<char> text(static_cast<std::size_t>(d.size) + 1, '\0');
        if (sane_control_option(h, index, SANE_ACTION_GET_VALUE, text.data(), nullptr) !=
            SANE_STATUS_GOOD)
            return false;
        o.Value = text.data();
        // SANE ends a string list with a null pointer.
        for (const SANE_String_Const* item = d.constraint.string_list; *item; ++item)
            o.Choices.emplace_back(*item);
        return !o.Choices.empty();
    }
    // A size other than one word means an array, which a single control cannot show.
    if ((d.type != SANE_TYPE_INT && d.type != SANE_TYPE_FIXED) || d.size != sizeof(SANE_Word))
        return false;
    SANE_Word word = 0;
    if (sane_control_option(h, index, SANE_ACTION_GET_VALUE, &word, nullptr) != SANE_STATUS_GOOD)
        return false;
    o.Numeric = true;
    o.Integer = d.type == SANE_TYPE_INT;
    o.Value = NumberText(Unfixed(word, d.type));
    // The first entry of a word list is its length, so the values start at index 1.
    if (d.constraint_type == SANE_CONSTRAINT_WORD_LIST) {
        for (SANE_Int k = 1; k <= d.constraint.word_list[0]; ++k)
            o.Choices.push_back(NumberText(Unfixed(d.constraint.word_list[k], d.type)));
        return !o.Choices.empty();
    }
    // A number with neither list nor range gives no limits for a control, so it is not offered.
    if (d.constraint_type != SANE_CONSTRAINT_RANGE) return false;
    o.Min = Unfixed(d.constraint.range->min, d.type);
    o.Max = Unfixed(d.constraint.range->max, d.type);
    o.Step = Unfixed(d.constraint.range->quant, d.type);
    // Some devices start outside their own range (SANE's test device holds a resolution of 50
    // unscaled, 0.0008 dpi): the value offered is the nearest one the device takes.
    const double v = std::clamp(Unfixed(word, d.type), o.Min, o.Max);
    o.Value = NumberText(v);
    return true;
}

// Returns -1 for grey and interleaved colour, which callers use to tell a whole frame from one
// colour band of three.
int BandOf(SANE_Frame format) {
    switch (format) {
    case SANE_FRAME_RED:
        return 0;
    case SANE_FRAME_GREEN:
        return 1;
    case SANE_FRAME_BLUE:
        return 2;
    default:
        return -1;
    }
}

// Reads one frame to its end. Unknown heights (lines -1) grow the buffer as data comes.
bool ReadFrame(SANE_Handle h, TFrame& frame, const std::atomic<bool>& cancel, TProgress& progress,
               int frameIndex) {
    // The parameters are exact only once sane_start has succeeded, so this must run after it for
    // each frame.
    if (sane_get_parameters(h, &frame.Params) != SANE_STATUS_GOOD) return false;
    const SANE_Parameters& p = frame.Params;
    if (p.bytes_per_line <= 0 || p.pixels_per_line <= 0) return false;
    const int frameCount = BandOf(p.format) >= 0 ? 3 : 1;
    // The size is widened before multiplying so that large scans do not overflow int. Zero stands
    // for an unknown height and turns progress reports off.
    const std::size_t expected =
        p.lines > 0 ? static_cast<std::size_t>(p.bytes_per_line) * p.lines : 0;
    frame.Data.reserve(expected);
    std::vector<SANE_Byte> chunk(64 * 1024);
    for (;;) {
        // Cancel is noticed between reads, so a read that blocks delays it.
        if (cancel.load()) return false;
        SANE_Int length = 0;
        const SANE_Status status =
            sane_read(h, chunk.data(), static_cast<SANE_Int>(chunk.size()), &length);
        // End of frame arrives as a status of its own and is the only successful way out.
        if (status == SANE_STATUS_EOF) return true;
        if (status != SANE_STATUS_GOOD) return false;
        // A read may deliver less than the chunk, so only length bytes are valid.
        frame.Data.insert(frame.Data.end(), chunk.begin(), chunk.begin() + length);
        if (expected > 0)
            progress.Report(frameIndex, frameCount,
                            std::min(1.0, static_cast<double>(frame.Data.size()) / expected));
    }
}

// Sample i of a line as 8 bits: 1-bit samples are 0 or 255, 16-bit ones (host order) keep their
// high byte.
std::uint8_t Sample8(const std::uint8_t* line, int i, int depth) {
    switch (depth) {
    case 1:
        // The leftmost pixel is the highest bit: sample 10 is in byte 1, shifted right by 7 - 2 =
        // 5.
        return ((line[i >> 3] >> (7 - (i & 7))) & 1) ? 255 : 0;
    case 16: {
        std::uint16_t v;
        // Copying the bytes avoids an unaligned 16-bit read.
        std::memcpy(&v, line + 2 * static_cast<std::size_t>(i), 2);
        return static_cast<std::uint8_t>(v >> 8);
    }
    default:
        return line[i];
    }
}

void Allocate(TScannedImage& out, int width, int height, int depth) {
    out.Desc = TBitmapDesc{};
    out.Desc.Width = width;
    out.Desc.Height = height;
    out.Desc.Depth = depth;
    // Rows are padded to whole 32-bit words: 10 pixels of 24 bits are 240 bits, which gives 8
    // words or 32 bytes.
    out.Desc.Stride = ((width * depth + 31) / 32) * 4;
    out.Pixels.assign(static_cast<std::size_t>(out.Desc.Stride) * height, 0);
    // Set after the buffer has its final size; resizing Pixels later would leave this pointer
    // dangling.
    out.Desc.Bits = out.Pixels.data();
}

std::uint8_t* OutRow(TScannedImage& out, int y) {
    return out.Pixels.data() + static_cast<std::size_t>(out.Desc.Stride) * y;
}

// Lineart: SANE's 1 is black; inverting the bits puts black at index 0 as in a grey ramp.
void BuildLineart(const TFrame& f, int height, TScannedImage& out) {
    Allocate(out, f.Params.pixels_per_line, height, 1);
    // Only bytes that hold pixels are copied, since the device's line and the output row may be
    // padded differently. Ten pixels need 2 bytes.
    const int bytes = (out.Desc.Width + 7) / 8;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in =
            f.Data.data() + static_cast<std::size_t>(y) * f.Params.bytes_per_line;
        std::uint8_t* row = OutRow(out, y);
        for (int i = 0; i < bytes; ++i)
            row[i] = static_cast<std::uint8_t>(~in[i]);
    }
    out.Desc.Palette = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
}

// Expects 8 or 16-bit samples, as BuildPicture sends 1-bit grey to BuildLineart.
void BuildGrey(const TFrame& f, int height, TScannedImage& out) {
    Allocate(out, f.Params.pixels_per_line, height, 8);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in =
            f.Data.data() + static_cast<std::size_t>(y) * f.Params.bytes_per_line;
        std::uint8_t* row = OutRow(out, y);
        for (int x = 0; x < out.Desc.Width; ++x)
            row[x] = Sample8(in, x, f.Params.depth);
    }
    out.Desc.Palette.resize(256);
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<BYTE>(i);
        out.Desc.Palette[i] = RGBQUAD{v, v, v, 0};
    }
}

// Colour from one interleaved frame or from one frame per band; rows become blue, green, red.
void BuildColour(const std::vector<TFrame>& frames, int width, int height, TScannedImage& out) {
    Allocate(out, width, height, 24);
    for (const TFrame& f : frames) {
        const int band = BandOf(f.Params.format);
        // An interleaved frame fills all three bytes of a pixel; a band frame fills one, and the
        // other two frames complete it. Red lands at offset 2 and blue at 0: green of pixel 4 goes
        // to byte 3 * 4 + 2 - 1 = 13.
        const int samples = band < 0 ? 3 : 1;
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* in =
                f.Data.data() + static_cast<std::size_t>(y) * f.Params.bytes_per_line;
            std::uint8_t* row = OutRow(out, y);
            for (int x = 0; x < width; ++x)
                for (int k = 0; k < samples; ++k)
                    row[3 * x + 2 - (band < 0 ? k : band)] =
                        Sample8(in, x * samples + k, f.Params.depth);
        }
    }
}

bool Supported(const SANE_Parameters& p) {
    const bool depthOK = p.depth == 1 || p.depth == 8 || p.depth == 16;
    return depthOK &&
           (p.format == SANE_FRAME_GRAY || p.format == SANE_FRAME_RGB || BandOf(p.format) >= 0);
}

// Turns the frames of one scan into the picture; false when they do not make one.
bool BuildPicture(const std::vector<TFrame>& frames, TScannedImage& out) {
    if (frames.empty()) return false;
    int width = frames[0].Params.pixels_per_line;
    int height = frames[0].Lines();
    for (const TFrame& f : frames) {
        if (!Supported(f.Params) || f.Params.pixels_per_line != width) return false;
        // The shortest frame sets the height, so no band is read past its data: 1200, 1200 and
        // 1198 lines give 1198.
        height = std::min(height, f.Lines());
    }
    if (height <= 0) return false;
    const SANE_Parameters& p = frames[0].Params;
    if (p.format == SANE_FRAME_GRAY) {
        if (frames.size() != 1) return false;
        if (p.depth == 1)
            BuildLineart(frames[0], height, out);
        else
            BuildGrey(frames[0], height, out);
        return true;
    }
    // Interleaved colour must come as exactly one frame, separate bands as exactly three.
    if (p.format == SANE_FRAME_RGB ? frames.size() != 1 : frames.size() != 3) return false;
    BuildColour(frames, width, height, out);
    return true;
}

} // namespace

TSaneScanner::~TSaneScanner() {
    if (FStarted) sane_exit();
}

// A failed sane_init is not remembered, so the next call tries again.
bool TSaneScanner::Start() {
    if (!FStarted) {
        SANE_Int version = 0;
        FStarted = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
    }
    return FStarted;
}

std::vector<TScanSource> TSaneScanner::Sources() {
    // Cleared first, so KnownSources is empty after a failed query instead of showing an old list.
    FSources.clear();
    const SANE_Device** list = nullptr;
    if (!Start() || sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list)
        return FSources;
    auto text = [](const char* s) { return std::string(s ? s : ""); };
    // SANE owns the device list and may replace it at the next query, so the texts are copied,
    // with null turned into empty.
    for (; *list; ++list)
        FSources.push_back({text((*list)->name), text((*list)->vendor), text((*list)->model),
                            text((*list)->type)});
    return FSources;
}

bool TScanOption::Accepts(const std::string& value) const {
    // Choices are compared as text: "300" matches but "300.0" does not.
    if (!Choices.empty()) return std::find(Choices.begin(), Choices.end(), value) != Choices.end();
    // strtod would read an empty text as 0 with nothing left over, so it is refused beforehand.
    if (!Numeric || value.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(value.c_str(), &end);
    // Rejects trailing characters, and the negated comparison also rejects NaN.
    if (*end != '\0' || !(v >= Min && v <= Max)) return false;
    return !Integer || v == std::nearbyint(v);
}

std::vector<TScanOption> TSaneScanner::Options(const std::string& name) {
    std::vector<TScanOption> options;
    if (!Start()) return options;
    TDeviceHandle device(name);
    SANE_Handle h = device.Get();
    if (!h) return options;
    // Walks the offered names and not the device's own list, which fixes the order of the result.
    for (const char* wanted : OfferedScanOptions) {
        SANE_Int index = 0;
        const SANE_Option_Descriptor* d = FindOption(h, wanted, index);
        if (!d || !SANE_OPTION_IS_ACTIVE(d->cap) || !SANE_OPTION_IS_SETTABLE(d->cap)) continue;
        TScanOption option;
        if (ReadOption(h, index, *d, option)) options.push_back(std::move(option));
    }
    return options;
}

void TSaneScanner::SetOption(const std::string& name, const std::string& value) {
    // Nothing reaches the device yet. Entries add up and are sent again at each scan until
    // ClearOptions; for a repeated name the last one takes effect.
    FOptions.emplace_back(name, value);
}

int TSaneScanner::Acquire(const std::string& name, TScannedImage& out,
                          const std::atomic<bool>& cancel,
                          std::function<void(int percent)> progress) {
    if (!Start()) return -1;
    TDeviceHandle device(name);
    SANE_Handle h = device.Get();
    if (!h) return -1;
    for (const auto& [option, value] : FOptions)
        if (!SetOptionText(h, option, value)) return -1;

    // A three-pass scanner sends one frame per band; nothing sends more than three.
    TProgress report(std::move(progress));
    std::vector<TFrame> frames;
    bool ok = true;
    // Each frame needs its own sane_start. The loop ends at the frame the device marks as last, or
    // after three.
    for (int frame = 0; ok && frame < 3; ++frame) {
        ok = sane_start(h) == SANE_STATUS_GOOD;
        if (ok) ok = ReadFrame(h, frames.emplace_back(), cancel, report, frame);
        // The test of ok must come first: if the very first sane_start fails, frames is empty and
        // back() would be invalid.
        if (!ok || frames.back().Params.last_frame) break;
    }
    // SANE wants this call even after a complete scan, and it must come before the handle closes.
    sane_cancel(h); // ends the scan, finished or not
    if (!ok) return -1;
    return BuildPicture(frames, out) ? 0 : -1;
}

} // namespace qv
