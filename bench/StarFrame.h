#pragma once
// The camera-like 4096 x 4096 Grey16 frame (sky, noise, stars) the plane benchmarks share: its
// samples in a source plane, its facts, and a work plane touched once, as a worker's reused plane
// is. Made once per program.
#include "adjust/PlaneProcess.h"
#include "core/DataContainer.h"
#include "core/StarField.h"

#include <algorithm>
#include <cstring>

namespace qv::bench {

constexpr int Side = 4096;

struct TFrame {
    TFrame() {
        TStarFieldParams params;
        params.Width = params.Height = Side;
        Field = MakeStarField(params);
        Facts.Width = Facts.Height = Side;
        Facts.Kind = TImageKind::Grey16;
        const auto [low, high] = std::minmax_element(Field.Pixels.begin(), Field.Pixels.end());
        Facts.DataMin = *low;
        Facts.DataMax = *high;
        std::copy(Field.Pixels.begin(), Field.Pixels.end(), Source.Data());
        std::memset(Work.Data(), 0, Bytes());
    }
    static std::size_t Bytes() { return std::size_t{Side} * Side * sizeof(float); }

    TStarField Field;
    TImageFacts Facts;
    TDataContainer Source{Side, Side};
    TDataContainer Work{Side, Side};
};

inline TFrame& Frame() {
    static TFrame frame;
    return frame;
}

} // namespace qv::bench
