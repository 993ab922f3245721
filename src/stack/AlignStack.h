#pragma once
// Align and Stack: grey frames of one object tracked on a star and combined into a new image.
//
// The reference is frame 0; its size and kind (16-bit or float grey) rule. A square sample region
// of side a about the tracked point is correlated (PhaseCorrelation.h) with the same region of
// each frame in turn, about the point as tracked so far, and the point follows each shift, so a
// slow drift over many frames is followed. Frame k is then read at (j + ox, i + oy) for output
// pixel (j, i), (ox, oy) the sum of the shifts of frames 0 … k, 0 outside it, and the values of
// the frames that are used are combined (StackCombine.h).
//
// Before any work the frames' headers are read: frames of another size or kind than the reference,
// and unreadable ones, are named in one message and left out; the memory of the run (every used
// frame held in its own format, 2 or 4 bytes a sample, and the result) is counted against the
// memory available, and a run that cannot fit is refused with the figures. There is no limit on
// the number of frames beyond that.
//
// Messages go to the sink given, on the thread that runs the stack (a ui sink hands them to the
// main thread). When a sample region leaves a frame, the frame is skipped and the tracked point
// kept where it was.
#include "StackCombine.h"
#include "StackFrames.h"
#include "core/DataContainer.h"
#include "core/Progress.h"
#include "core/errors.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv {

class TFImage;

struct TStackShift {
    int Dx = 0, Dy = 0;
    bool Skipped = false;
};

enum class TStackOutcome {
    Stacked,  // the result is ready
    NoObject, // no point, or its region leaves the reference: pick another, nothing was done
    NotGrey,  // the reference is no grey image: nothing is stacked
    Refused,  // after a message: no frames, no memory, nothing left to stack
    Cancelled,
};

// What the dialog shows while a run goes on; called on the thread of the run.
struct TStackObserver {
    std::function<void(const std::string& status)> Status;
    // Frame k's object was found at (u, v).
    std::function<void(int frame, int u, int v)> Tracked;
};

struct TStackResult {
    int Width = 0, Height = 0, BPP = 0;
    std::unique_ptr<TDataContainer> Plane;
    std::vector<TStackShift> Shifts; // per frame of the list
};

// The a x a block whose top-left pixel is (cx - a/2, cy - a/2), samples below T x its mean set to
// 0 (none for T = 0), transformed. False when the transform fails or is cancelled.
bool SampleRegion(const TStackFrame& frame, int cx, int cy, int noise, TDataContainer& plane,
                  const TProgress& progress = TProgress());

// names: the reference file, then the frames in stacking order; (x, y) the tracked point in the
// reference, (0, 0) meaning none.
TStackOutcome AlignAndStack(IMessageSink& sink, const std::vector<std::string>& names, int x, int y,
                            const TStackParams& params, TStackResult& result,
                            const TProgress& progress, const TStackObserver& observer = {});

// The result as a new grey image of its size and kind: 16-bit samples clamped to 0 … 65535 (not
// a number gives 0) and rounded, floats as they are; then its data range and display. 0 or -1.
int StackToImage(const TStackResult& result, TFImage& image);

} // namespace qv
