#pragma once
// Small planes of one kind with their facts, for the neighbourhood filters' tests: each sample
// read back at clamped coordinates as the filters' definitions read them.
#include "adjust/PlaneProcess.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <random>
#include <vector>

namespace qv::test {

struct TFilterPlanes {
    TImageFacts Facts;
    std::unique_ptr<TDataContainer> Grey;
    std::unique_ptr<TDataContainerRGB> Colour;

    int Channels() const { return Grey ? 1 : 3; }
    float* Data() const { return Grey ? Grey->Data() : Colour->Data(); }
    std::size_t Samples() const {
        return static_cast<std::size_t>(Facts.Width) * Facts.Height * Channels();
    }
    // The sample at (x, y), coordinates outside the plane taken from its nearest edge.
    float At(int x, int y, int c) const {
        x = std::clamp(x, 0, Facts.Width - 1);
        y = std::clamp(y, 0, Facts.Height - 1);
        return Data()[(static_cast<std::size_t>(y) * Facts.Width + x) * Channels() + c];
    }
    std::vector<float> Copy() const { return {Data(), Data() + Samples()}; }
};

// value(x, y, c) for every sample; DataMin and DataMax are the samples' range, the display range
// the same unless given.
template <class TValue>
TFilterPlanes MakeFilterPlanes(TImageKind kind, int w, int h, TValue value) {
    TFilterPlanes p;
    p.Facts.Width = w;
    p.Facts.Height = h;
    p.Facts.Kind = kind;
    if (p.Facts.IsGrey())
        p.Grey = std::make_unique<TDataContainer>(w, h);
    else
        p.Colour = std::make_unique<TDataContainerRGB>(w, h);
    float* d = p.Data();
    const int channels = p.Channels();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c)
                *d++ = value(x, y, c);
    const auto [low, high] = std::minmax_element(p.Data(), p.Data() + p.Samples());
    p.Facts.DataMin = *low;
    p.Facts.DataMax = *high;
    p.Facts.DisplayMin = *low;
    p.Facts.DisplayMax = *high;
    return p;
}

// Random samples of the kind: whole levels for the integer kinds, reals between low and high
// for Grey32.
inline TFilterPlanes RandomFilterPlanes(TImageKind kind, int w, int h, std::mt19937& random,
                                        float low = -300, float high = 900) {
    std::uniform_int_distribution<int> word(0, kind == TImageKind::RGB24 ? 255 : 65535);
    std::uniform_real_distribution<float> real(low, high);
    return MakeFilterPlanes(kind, w, h, [&](int, int, int) {
        return kind == TImageKind::Grey32 ? real(random) : static_cast<float>(word(random));
    });
}

constexpr TImageKind AllKinds[] = {TImageKind::Grey16, TImageKind::Grey32, TImageKind::RGB24,
                                   TImageKind::RGB48};

// A run that cancels itself at its first progress report: returns that report.
template <class TRun> int RunCancelledAtFirstReport(TRun&& run, bool& result) {
    std::atomic<bool> cancel{false};
    int last = -1;
    const TProgress progress(
        [&](int percent) {
            last = percent;
            cancel = true;
        },
        &cancel);
    result = run(progress);
    return last;
}

} // namespace qv::test
