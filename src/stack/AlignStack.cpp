/*
 * Stacks grey frames on one tracked object. AlignAndStack surveys the files, loads the usable ones
 * into memory, has Track measure the object's movement by phase correlation, and has CombineFrames
 * merge the frames along those shifts into one float plane, which StackToImage turns into an
 * image. Names, survey, frames, load messages and shifts share one index, with entry 0 the
 * reference. Loading and combining run on several threads; tracking runs in frame order, because
 * each step starts where the last one found the object.
 */
#include "AlignStack.h"

#include "core/AvailableMemory.h"
#include "core/ParallelRows.h"
#include "core/ThreadHelper.h"
#include "core/fimage.h"
#include "fourier/FFT.h"
#include "fourier/PhaseCorrelation.h"

#include <atomic>
#include <cmath>

namespace qv {

namespace {

// Cuts at the last separator of either kind, so "a/b\c.fit" gives "c.fit"; a name without one
// comes back whole.
std::string BaseName(const std::string& name) {
    const std::size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Status is optional, so the callers need not test for it.
void Tell(const TStackObserver& observer, const std::string& text) {
    if (observer.Status) observer.Status(text);
}

// Every usable frame read, two at a time on the program's threads; false when cancelled. A frame
// that fails is left empty (Width 0) with the loader's messages kept for its turn.
bool LoadFrames(const std::vector<std::string>& names, const TFrameSurvey& survey,
                std::vector<TStackFrame>& frames, std::vector<std::vector<TMessage>>& messages,
                const TProgress& progress) {
    const int n = static_cast<int>(names.size());
    // Sized before the threads start, so each task writes only its own elements and no vector
    // moves under another.
    frames.resize(n);
    messages.resize(n);
    std::atomic<int> done{0};
    // Set by the first task that sees the cancel; later tasks then return at once, while a load
    // already under way runs to its end.
    std::atomic<bool> stopped{false};
    ProgramThreads().Run(n, [&](int i) {
        if (!survey.Usable[i]) return;
        if (stopped.load() || progress.Cancelled()) {
            stopped.store(true);
            return;
        }
        TRecordingSink sink;
        // Replacing the frame drops whatever a failed load left behind, so Width 0 is a sure sign
        // of failure for Track.
        if (!frames[i].Load(sink, names[i])) frames[i] = TStackFrame();
        messages[i] = sink.Messages();
        // Failed loads count too, so the count reaches the number of usable frames.
        progress.Count(++done, survey.UsableCount());
    });
    return !stopped.load();
}

// The shifts of every frame, the object tracked from one to the next. False when cancelled.
bool Track(IMessageSink& sink, const std::vector<std::string>& names,
           const std::vector<TStackFrame>& frames, const std::vector<std::vector<TMessage>>& loads,
           const TFrameSurvey& survey, int x, int y, const TStackParams& params,
           std::vector<TStackShift>& shifts, const TProgress& progress,
           const TStackObserver& observer) {
    const int a = params.Region;
    const TStackFrame& reference = frames[0];
    TDataContainer r(a, a), sample(a, a);
    if (!r.Ok() || !sample.Ok() || !SampleRegion(reference, x, y, params.Noise, r)) return false;
    // The object's place in the last aligned frame, starting at the clicked point in the
    // reference.
    int u = x, v = y;
    const int n = static_cast<int>(names.size());
    for (int k = 1; k < n; ++k) {
        if (progress.Cancelled()) return false;
        progress.Count(k, n);
        // Marked as skipped first, so every continue below leaves the frame out; only a measured
        // shift clears the mark.
        shifts[k].Skipped = true;
        if (!survey.Usable[k]) continue; // named before the run
        const std::string& name = names[k];
        Tell(observer, "Aligning Image: " + BaseName(name));
        const TStackFrame& frame = frames[k];
        // Shown here rather than while loading, so the messages come out in frame order.
        for (const TMessage& message : loads[k])
            sink.Show(message);
        if (frame.Width == 0) {
            ShowError(sink, "Could not open file: " + name + ".  This file will be skipped.");
            continue;
        }
        if (frame.Width != reference.Width || frame.Height != reference.Height) {
            ShowError(sink, "The file: " + name +
                                " is not the same size as the reference image.  This file will "
                                "be skipped.");
            continue;
        }
        if (frame.BPP != reference.BPP) {
            ShowError(sink, "The file: " + name +
                                " has a different data format to the reference image.  This "
                                "file will be skipped.");
            continue;
        }
        // The region runs from u - a/2 up to but not including u + a/2. With a region of 64 and a
        // width of 100, u may be 32 to 68; at 68 it covers columns 36 to 99.
        if (u - a / 2 < 0 || v - a / 2 < 0 || u + a / 2 > frame.Width || v + a / 2 > frame.Height) {
            ShowError(sink,
                      "The alignment sample area is outside the boundaries of this image: " + name +
                          ".  Please select an object to track that is closer to the "
                          "center of the image.");
            continue;
        }
        int dx = 0, dy = 0;
        if (!SampleRegion(frame, u, v, params.Noise, sample) || !PhaseShift(r, sample, dx, dy)) {
            // A cancel during this step ends the run instead of being reported as a bad frame.
            if (progress.Cancelled()) return false;
            ShowError(sink, "An error occurred aligning image: " + name +
                                ".  This file will be skipped.");
            continue;
        }
        shifts[k] = {dx, dy, false};
        // The next sample is cut around the new place, so its shift is only the movement since
        // this frame. From x = 200, shifts of 3 and -1 move u to 203 and then 202. A skipped frame
        // leaves u and v alone.
        u += dx;
        v += dy;
        if (observer.Tracked) observer.Tracked(k, u, v);
    }
    return true;
}

// The combination of the used frames, rows in chunks on the program's threads.
bool CombineFrames(const std::vector<TStackFrame>& frames, const std::vector<TStackShift>& shifts,
                   const TStackParams& params, TDataContainer& result, const TProgress& progress,
                   const TStackObserver& observer) {
    // A frame that takes part, with its total offset from the reference; it points into frames,
    // which must stay unchanged meanwhile.
    struct TUsed {
        const TStackFrame* Frame;
        int Ox, Oy;
    };
    std::vector<TUsed> used;
    int ox = 0, oy = 0;
    for (std::size_t k = 0; k < frames.size(); ++k) {
        // Shifts are steps from one aligned frame to the next, so they are summed: steps of 3 and
        // -1 give offsets 3 and 2.
        ox += shifts[k].Dx;
        oy += shifts[k].Dy;
        if (!shifts[k].Skipped) used.push_back({&frames[k], ox, oy});
    }
    const int w = result.Width(), h = result.Height();
    const int n = static_cast<int>(used.size());
    // Cancelling and progress are handled between chunks. A height of 2000 gives chunks of 125
    // rows, 500 gives the minimum of 64, and 40 gives a single chunk of 40.
    const int chunk = std::max(1, std::min(h, std::max(64, h / 16)));
    for (int first = 0; first < h; first += chunk) {
        if (progress.Cancelled()) return false;
        const int last = std::min(h, first + chunk);
        ParallelRows(last - first, static_cast<long long>(w) * std::max(1, n), HardwareThreads(),
                     [&](int begin, int end) {
                         // Each call has its own buffer, one row of w values per frame, so threads
                         // share no scratch memory.
                         std::vector<float> values(static_cast<std::size_t>(w) * n);
                         std::vector<float*> rows(n);
                         // begin and end count from the start of the chunk, hence the added first.
                         for (int i = first + begin; i < first + end; ++i) {
                             for (int f = 0; f < n; ++f) {
                                 rows[f] = values.data() + static_cast<std::size_t>(f) * w;
                                 // Result pixel (x, i) is read from (x + Ox, i + Oy) of the frame,
                                 // which brings the object back to its place in the reference.
                                 used[f].Frame->ReadRow(i + used[f].Oy, used[f].Ox, w, rows[f]);
                             }
                             CombineColumns(rows, w, params, result.Row(i));
                         }
                     });
        progress.Count(last, h);
        // For a height of 2000, the first chunk ends at row 125 and shows 124 / 2000, or 6%.
        Tell(observer, "Stacking Images: " +
                           std::to_string(static_cast<int>(
                               std::nearbyint(static_cast<double>(last - 1) / h * 100))) +
                           "%");
    }
    return true;
}

} // namespace

// Fills the square plane with the region around (cx, cy) and transforms it in place, ready for
// PhaseShift. The side is the plane's width, so its height must be no smaller.
bool SampleRegion(const TStackFrame& frame, int cx, int cy, int noise, TDataContainer& plane,
                  const TProgress& progress) {
    const int a = plane.Width();
    for (int y = 0; y < a; ++y)
        frame.ReadRow(cy - a / 2 + y, cx - a / 2, a, plane.Row(y));
    if (noise > 0) {
        const std::size_t count = static_cast<std::size_t>(a) * a;
        float* data = plane.Data();
        float sum = 0;
        for (std::size_t i = 0; i < count; ++i)
            sum += data[i];
        // Noise is a multiple of the region's mean: with a mean of 10 and noise 3, values below 30
        // become 0. Zero noise skips the step.
        const float threshold = sum / static_cast<float>(count) * static_cast<float>(noise);
        for (std::size_t i = 0; i < count; ++i)
            if (data[i] < threshold) data[i] = 0;
    }
    return ForwardFFT2D(plane, progress);
}

// The checks that need no pixel data come first, so a bad click or too little memory is reported
// before any frame is loaded.
TStackOutcome AlignAndStack(IMessageSink& sink, const std::vector<std::string>& names, int x, int y,
                            const TStackParams& params, TStackResult& result,
                            const TProgress& progress, const TStackObserver& observer) {
    if (names.empty() || !IsValid(params)) return TStackOutcome::Refused;
    const TFrameSurvey survey = SurveyFrames(names);
    const TFrameFacts& reference = survey.Facts[0];
    if (!reference.Readable || reference.BPP == 0) return TStackOutcome::NotGrey;
    // The point (0, 0) stands for no object chosen.
    if (x == 0 && y == 0) {
        ShowError(sink, "Please click on an object to track.");
        return TStackOutcome::NoObject;
    }
    const int a = params.Region, w = reference.Width, h = reference.Height;
    if (x - a / 2 < 0 || y - a / 2 < 0 || x + a / 2 > w - 1 || y + a / 2 > h - 1) {
        ShowError(sink, "The alignment sample area is outside the boundaries of the reference "
                        "image.  Please select an object to track closer to the center of the "
                        "image.");
        return TStackOutcome::NoObject;
    }
    if (const std::string text = SurveyText(names, survey); !text.empty()) ShowWarning(sink, text);
    // All usable frames are held in memory at once, so the need is checked against what is
    // available before loading.
    if (const std::string refusal = MemoryRefusal(survey, AvailableMemoryBytes());
        !refusal.empty()) {
        ShowError(sink, refusal);
        return TStackOutcome::Refused;
    }

    std::vector<TStackFrame> frames;
    std::vector<std::vector<TMessage>> loads;
    // Loading takes the first 40% of the progress, tracking the next 10% and combining the rest.
    if (!LoadFrames(names, survey, frames, loads, progress.Stage(0, 0.4)))
        return TStackOutcome::Cancelled;
    // The loaded reference must still match the survey, since the bounds check and the result's
    // size rest on those facts; a failed load, with Width 0, is caught here too.
    if (frames[0].Width != w || frames[0].Height != h || frames[0].BPP != reference.BPP) {
        for (const TMessage& message : loads[0])
            sink.Show(message);
        ShowError(sink, "Could not open file: " + names[0] + ".");
        return TStackOutcome::Refused;
    }
    std::vector<TStackShift> shifts(names.size());
    if (!Track(sink, names, frames, loads, survey, x, y, params, shifts, progress.Stage(0.4, 0.5),
               observer))
        return TStackOutcome::Cancelled;

    Tell(observer, "Starting to stack images...");
    auto plane = std::make_unique<TDataContainer>(w, h);
    if (!plane->Ok()) {
        ShowError(sink, "There is not enough memory for this command.");
        return TStackOutcome::Refused;
    }
    if (!CombineFrames(frames, shifts, params, *plane, progress.Stage(0.5, 1), observer))
        return TStackOutcome::Cancelled;
    // The result is written only once everything has succeeded, so any earlier return leaves the
    // caller's as it was.
    result.Width = w;
    result.Height = h;
    result.BPP = reference.BPP;
    result.Plane = std::move(plane);
    result.Shifts = std::move(shifts);
    return TStackOutcome::Stacked;
}

// Returns 0 on success, or -1 when there is no plane or the image cannot be allocated.
int StackToImage(const TStackResult& result, TFImage& image) {
    if (!result.Plane || image.AllocateGrey(result.Width, result.Height, 0, 0, result.BPP) != 0)
        return -1;
    // A depth of 16 is stored as words through ToWord; any other depth takes the floats unchanged.
    const bool word = result.BPP == 16;
    for (int y = 0; y < result.Height; ++y) {
        const float* s = result.Plane->Row(y);
        if (word) {
            auto* d = reinterpret_cast<std::uint16_t*>(image.Row(y));
            for (int x = 0; x < result.Width; ++x)
                d[x] = ToWord(s[x]);
        } else {
            auto* d = reinterpret_cast<float*>(image.Row(y));
            for (int x = 0; x < result.Width; ++x)
                d[x] = s[x];
        }
    }
    image.ComputeDisplayRange();
    image.UpdateBitmap();
    return 0;
}

} // namespace qv
