#pragma once
// The frames of Align and Stack before and while they are stacked: what their headers say (read
// before any work, so frames that cannot be used are named at once and the memory of the run is
// known), and their samples held in their own format.
#include "core/PageBuffer.h"
#include "core/errors.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// Size and grey kind from the file's header (FITS) or FreeImage's header read; BPP 16 or 32 for
// the two grey kinds, 0 for anything else. Readable is false when the file cannot be opened or
// identified.
struct TFrameFacts {
    bool Readable = false;
    int Width = 0;
    int Height = 0;
    int BPP = 0;
};
TFrameFacts ReadFrameFacts(const std::string& name);

// The frames of a run, the reference first, looked at before it starts.
struct TFrameSurvey {
    std::vector<TFrameFacts> Facts;
    std::vector<bool> Usable;         // the reference's size and kind, and readable
    std::vector<std::string> Reasons; // why a frame is not usable ("", when it is)
    std::size_t BytesNeeded = 0;      // the usable frames in their format, plus the result
    int UsableCount() const;
};
// Frame 0 is the reference; it must be a readable grey image for the others to be usable.
TFrameSurvey SurveyFrames(const std::vector<std::string>& names);

// "These frames are not the reference image's size or kind and will be left out of the stack:"
// and a line per frame "<name>: <reason>"; empty when every frame is usable.
std::string SurveyText(const std::vector<std::string>& names, const TFrameSurvey& survey);
// "Stacking <n> frames of <w> x <h> needs <m> MB of memory, but only <a> MB are available. ..."
// when the run cannot fit in available bytes; empty when it can.
std::string MemoryRefusal(const TFrameSurvey& survey, std::size_t available);

// One frame's samples in its own format: unsigned 16-bit words (BPP 16) or floats (BPP 32).
class TStackFrame {
public:
    int Width = 0;
    int Height = 0;
    int BPP = 0;
    // Reads the file with the program's image loading (the FITS reader straight into the
    // frame's block). False after the loader's message, or when it is no grey image.
    bool Load(IMessageSink& sink, const std::string& name);
    // Row y's samples from column x0 on as floats: count of them, 0 for columns outside.
    void ReadRow(int y, int x0, int count, float* out) const;
    float Value(int x, int y) const;

private:
    TPageBuffer FSamples;
    friend class TStackFrameTarget;
};

} // namespace qv
