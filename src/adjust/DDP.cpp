#include "DDP.h"

#include "BoxMean.h"

#include "core/PageBuffer.h"

#include <cmath>

namespace qv {

float DDPMidLevelTop(const TImageFacts& facts) {
    return facts.IsGrey() ? facts.DataMax : facts.ColourTop();
}

TDDPParams DDPDefaults(const TImageFacts& facts) {
    TDDPParams p;
    p.Scale = DDPMidLevelTop(facts);
    if (facts.IsGrey())
        p.MidLevel = facts.DataMax / 2;
    else
        p.MidLevel = facts.Kind == TImageKind::RGB24 ? 128.0f : 32767.0f;
    return p;
}

std::string DDPEdgesText(int percent) {
    return "Calculating Edges... (" + std::to_string(percent) + "%)";
}

namespace {

// The blurred samples of the planes, for one edge size: fresh pages, written once by the blur.
struct TBlur {
    int Size = 0;
    TPageBuffer Samples;
};

class TDDPProcess final : public TPlaneProcess {
public:
    TDDPProcess(const TDDPParams& params, const TImageFacts& facts)
        : FParams(params), FFacts(facts), FTop(facts.ColourTop()) {
        const double k = params.Scale, a = params.MidLevel, b = params.Offset;
        const double m = facts.DataMin, M = facts.DataMax;
        FHigh = Extreme(k * M / (M + a) + b);
        FLow = Extreme(k * m / (m + a) + b);
    }

    bool Prepare(TPlanes in, const TProgress& progress) override {
        if (FParams.EdgeSize <= 0) return true;
        progress.Set(0);
        const int channels = in.Grey ? 1 : 3;
        auto blur = std::make_shared<TBlur>();
        blur->Size = FParams.EdgeSize;
        const std::size_t floats =
            static_cast<std::size_t>(FFacts.Width) * FFacts.Height * channels;
        if (!blur->Samples.Allocate(floats * sizeof(float))) return false;
        const float* samples = in.Grey ? in.Grey->Data() : in.Colour->Data();
        if (!BoxMean(samples, blur->Samples.As<float>(), FFacts.Width, FFacts.Height, channels,
                     FParams.EdgeSize, progress))
            return false;
        FBlur = std::move(blur);
        return true;
    }

    bool TakeSetUp(const TPlaneProcess& earlier) override {
        const auto* other = dynamic_cast<const TDDPProcess*>(&earlier);
        if (!other || other->FParams.EdgeSize != FParams.EdgeSize) return false;
        FBlur = other->FBlur;
        return true;
    }

    // Without a blur every sample's result is its own.
    bool IsPointOperation() const override { return FParams.EdgeSize <= 0; }

    void GreyRow(const TDataContainer& in, int y, float* out) const override {
        const float* x = in.Row(y);
        const float* mean = MeanRow(y, in.Width());
        const double low = FLow, high = FHigh;
        for (int i = 0; i < in.Width(); ++i) {
            double v = Develop(x[i], mean ? mean[i] : x[i]);
            if (!(v >= low)) v = low;
            if (v > high) v = high;
            out[i] = static_cast<float>(v);
        }
    }

    void GreyFinish(float* row, int width) const override {
        const double low = FLow, high = FHigh;
        for (int i = 0; i < width; ++i) {
            const float v = static_cast<float>((row[i] - low) * high / (high - low));
            row[i] = v >= 0 ? v : 0.0f;
        }
    }

    void GreyDisplay(const float* row, std::uint8_t* bgr, int width) const override {
        LinearGreyDisplay(row, bgr, width, FLow, FHigh);
    }

    void ColourRow(const TDataContainerRGB& in, int y, float* out) const override {
        const int n = 3 * in.Width();
        const float* x = in.Row(y);
        const float* mean = MeanRow(y, n);
        for (int i = 0; i < n; ++i) {
            float v = static_cast<float>(Develop(x[i], mean ? mean[i] : x[i]));
            if (!(v >= 0)) v = 0;
            if (v > FTop) v = FTop;
            out[i] = v;
        }
    }

private:
    // Black at mid-level 0 develops to 0 / 0: taken as b, as black elsewhere develops.
    double Extreme(double developed) const {
        return std::isnan(developed) ? FParams.Offset : developed;
    }

    double Develop(float x, float mean) const {
        return static_cast<double>(FParams.Scale) * x /
                   (static_cast<double>(mean) + FParams.MidLevel) +
               FParams.Offset;
    }

    // Row y of the blur (samples per row given), or null without one.
    const float* MeanRow(int y, int samples) const {
        return FBlur ? FBlur->Samples.As<float>() + static_cast<std::size_t>(y) * samples : nullptr;
    }

    TDDPParams FParams;
    TImageFacts FFacts;
    float FTop;
    double FHigh = 0;
    double FLow = 0;
    std::shared_ptr<const TBlur> FBlur;
};

} // namespace

std::unique_ptr<TPlaneProcess> MakeDDPProcess(const TDDPParams& params, const TImageFacts& facts) {
    return std::make_unique<TDDPProcess>(params, facts);
}

bool RunDDP(const TDDPParams& params, const TImageFacts& facts, TPlanes planes,
            const TProgress& progress) {
    return RunCommand<TDDPParams, MakeDDPProcess>(params, facts, planes, progress,
                                                  TProgressRule::RowIndex);
}

} // namespace qv
