#include "Levels.h"

#include "core/ParallelRows.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// m(v) = OutMin + (OutMax - OutMin) x t, t = (v - InMin) / (InMax - InMin), as the extended
// computation gives it, stored in single precision.
class TLevelsMap {
public:
    explicit TLevelsMap(const TLevelsParams& p)
        : FInMin(p.InMin), FInRange(static_cast<double>(p.InMax) - p.InMin), FOutMin(p.OutMin),
          FOutRange(static_cast<double>(p.OutMax) - p.OutMin) {}

    float operator()(float v) const {
        const double scaled = FOutRange * ((v - FInMin) / FInRange);
        const double d = FOutMin + scaled;
        // Each step of the double computation is within a few units of 2^-53 of its result, so
        // the error is far below this margin on the terms; only near a rounding boundary of float
        // can the extended result round the other way.
        const double margin = (std::fabs(FOutMin) + std::fabs(scaled)) * 1e-12;
        const float low = static_cast<float>(d - margin);
        const float high = static_cast<float>(d + margin);
        if (low == high) return low;
        const long double t = (static_cast<long double>(v) - FInMin) / FInRange;
        return static_cast<float>(FOutMin + FOutRange * t);
    }

private:
    // Differences of two floats are exact in double (and so in extended precision).
    double FInMin, FInRange, FOutMin, FOutRange;
};

class TLevelsProcess final : public TPlaneProcess {
public:
    TLevelsProcess(const TLevelsParams& params, const TImageFacts& facts)
        : FMap(params), FGrey(facts.IsGrey()), FFloat(facts.Kind == TImageKind::Grey32),
          FOutMin(params.OutMin), FOutMax(params.OutMax),
          FTop(facts.IsGrey() ? 0.0f : facts.ColourTop()) {
        for (int c = 0; c < 3; ++c)
            FMapped[c] = params.Channel == 0 || params.Channel == c + 1;
        // Float grey samples are mapped directly: no table.
        if (FFloat) return;
        ParallelRows(65536, 1, HardwareThreads(), [this](int first, int last) {
            for (int i = first; i < last; ++i) {
                const float m = FMap(static_cast<float>(i));
                FTable[i] = FGrey ? WithinOutput(m) : WithinTop(m);
            }
        });
    }

    void GreyRow(const TDataContainer& in, int y, float* out) const override {
        const float* s = in.Row(y);
        const int w = in.Width();
        for (int x = 0; x < w; ++x) {
            const float v = s[x] >= 0 ? s[x] : 0.0f;
            out[x] = WithinOutput(FFloat ? FMap(v) : FTable.Lookup(v));
        }
    }

    void GreyDisplay(const float* row, std::uint8_t* bgr, int width) const override {
        LinearGreyDisplay(row, bgr, width, FOutMin, FOutMax);
    }

    void ColourRow(const TDataContainerRGB& in, int y, float* out) const override {
        const float* s = in.Row(y);
        const int n = 3 * in.Width();
        for (int i = 0; i < n; i += 3)
            for (int c = 0; c < 3; ++c) {
                const float v = s[i + c];
                out[i + c] = WithinTop(FMapped[c] ? FTable.Lookup(v) : v);
            }
    }

    bool IsPointOperation() const override { return true; }

private:
    // Raised to OutMin, then lowered to OutMax: OutMin above OutMax gives OutMax.
    float WithinOutput(float v) const {
        if (!(v >= FOutMin)) v = FOutMin;
        if (v > FOutMax) v = FOutMax;
        return v;
    }
    float WithinTop(float v) const {
        if (!(v >= 0)) v = 0;
        if (v > FTop) v = FTop;
        return v;
    }

    TLevelsMap FMap;
    bool FGrey;
    bool FFloat;
    float FOutMin;
    float FOutMax;
    float FTop;
    bool FMapped[3] = {};
    TPointTable FTable;
};

} // namespace

TLevelsParams LevelsDefaults(const TImageFacts& facts) {
    const float low = facts.IsGrey() ? std::max(facts.DataMin, 0.0f) : 0.0f;
    const float high = facts.IsGrey() ? facts.DataMax : facts.ColourTop();
    return {low, high, low, high, 0};
}

std::unique_ptr<TPlaneProcess> MakeLevelsProcess(const TLevelsParams& params,
                                                 const TImageFacts& facts) {
    if (params.InMax == params.InMin || params.OutMax == params.OutMin) return nullptr;
    return std::make_unique<TLevelsProcess>(params, facts);
}

bool RunLevels(const TLevelsParams& params, const TImageFacts& facts, TPlanes planes,
               const TProgress& progress) {
    return RunCommand<TLevelsParams, MakeLevelsProcess>(params, facts, planes, progress,
                                                        LevelsProgressRule);
}

} // namespace qv
