#include "DDP.h"

#include "BoxMean.h"

#include "core/Avx2Clones.h"
#include "core/PageBuffer.h"
#include "core/ParallelRows.h"

#include <algorithm>
#include <cmath>
#include <vector>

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

// k x / (mean + a) + b of one sample against its window mean, in double.
struct TDevelop {
    double Scale, MidLevel, Offset;
    double operator()(float x, float mean) const {
        return Scale * x / (static_cast<double>(mean) + MidLevel) + Offset;
    }
};

// The rows below are built for AVX2 beside the baseline (four doubles a step); out may be x or
// mean.

// Grey: developed, held to low … high.
QV_AVX2_CLONES void GreyDevelopRow(TDevelop develop, double low, double high, const float* x,
                                   const float* mean, float* out, int width) {
    for (int i = 0; i < width; ++i) {
        double v = develop(x[i], mean[i]);
        if (!(v >= low)) v = low;
        if (v > high) v = high;
        out[i] = static_cast<float>(v);
    }
}

// Grey: low … high stretched onto 0 … high, below 0 raised to 0. With low = high (an image of one
// value) the stretch is 0 / 0: every result is 0, whatever rounding left in the row.
QV_AVX2_CLONES void GreyFinishRow(double low, double high, float* row, int width) {
    if (!(high != low)) {
        std::fill(row, row + width, 0.0f);
        return;
    }
    for (int i = 0; i < width; ++i) {
        const float v = static_cast<float>((row[i] - low) * high / (high - low));
        row[i] = v >= 0 ? v : 0.0f;
    }
}

// Colour: each channel developed, rounded to float, held to 0 … top.
QV_AVX2_CLONES void ColourDevelopRow(TDevelop develop, float top, const float* x,
                                     const float* mean, float* out, int n) {
    for (int i = 0; i < n; ++i) {
        float v = static_cast<float>(develop(x[i], mean[i]));
        if (!(v >= 0)) v = 0;
        if (v > top) v = top;
        out[i] = v;
    }
}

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

    // The blur's samples, one per sample of the planes.
    std::size_t OwnBytes() const override {
        if (FParams.EdgeSize <= 0) return 0;
        return static_cast<std::size_t>(FFacts.Width) * FFacts.Height *
               (FFacts.IsGrey() ? 1 : 3) * sizeof(float);
    }

    void GreyRow(const TDataContainer& in, int y, float* out) const override {
        GreyDevelop(in.Row(y), MeanRow(y, in.Row(y), in.Width()), out, in.Width());
    }

    // Row x with the means of its windows into out (which may be x or mean).
    void GreyDevelop(const float* x, const float* mean, float* out, int width) const {
        GreyDevelopRow(Develop(), FLow, FHigh, x, mean, out, width);
    }

    void GreyFinish(float* row, int width) const override { GreyFinishRow(FLow, FHigh, row, width); }

    // Black where the result is 0 (an image of one value).
    void GreyDisplay(const float* row, std::uint8_t* bgr, int width) const override {
        if (!(FHigh != FLow))
            std::fill(bgr, bgr + 3 * static_cast<std::ptrdiff_t>(width), std::uint8_t{0});
        else
            LinearGreyDisplay(row, bgr, width, FLow, FHigh);
    }

    void ColourRow(const TDataContainerRGB& in, int y, float* out) const override {
        const int n = 3 * in.Width();
        ColourDevelop(in.Row(y), MeanRow(y, in.Row(y), n), out, n);
    }

    // n interleaved samples x with the means of their windows into out (which may be x or mean).
    void ColourDevelop(const float* x, const float* mean, float* out, int n) const {
        ColourDevelopRow(Develop(), FTop, x, mean, out, n);
    }

    // The whole development with the blur made beside it, strip by strip (RunDDP's way).
    bool DevelopWithBlur(TPlanes planes, const TProgress& progress) const;

private:
    // Black at mid-level 0 develops to 0 / 0: taken as b, as black elsewhere develops.
    double Extreme(double developed) const {
        return std::isnan(developed) ? FParams.Offset : developed;
    }

    TDevelop Develop() const { return {FParams.Scale, FParams.MidLevel, FParams.Offset}; }

    // Row y of the blur (samples per row given), or the row x itself without one.
    const float* MeanRow(int y, const float* x, int samples) const {
        return FBlur ? FBlur->Samples.As<float>() + static_cast<std::size_t>(y) * samples : x;
    }

    TDDPParams FParams;
    TImageFacts FFacts;
    float FTop;
    double FHigh = 0;
    double FLow = 0;
    std::shared_ptr<const TBlur> FBlur;
};

// The planes of means would be as big as the image, and its fresh pages cost more here than the
// development itself. So each strip of rows is split into bands, one a thread, and each band
// gets its means one row at a time (from its own copies of the window's source rows) and
// develops them at once. A result row goes straight into the planes when no window of another
// band still to run reads that source row; the rows next to a band's edges wait in a strip
// buffer until the strip is done, and the last rows of a strip until the next one is done.
bool TDDPProcess::DevelopWithBlur(TPlanes planes, const TProgress& progress) const {
    constexpr int StripRows = 128;
    const int w = FFacts.Width, h = FFacts.Height, channels = planes.Grey ? 1 : 3;
    const int reach = FParams.EdgeSize / 2;
    const std::size_t n = static_cast<std::size_t>(w) * channels;
    float* samples = planes.Grey ? planes.Grey->Data() : planes.Colour->Data();
    const int strip = std::min(h, StripRows);
    TPageBuffer held[2];
    for (TPageBuffer& r : held)
        if (!r.Allocate(static_cast<std::size_t>(strip) * n * sizeof(float))) return false;
    // One window of source rows per band, kept from strip to strip.
    const int bands = std::max(1, HardwareThreads());
    std::vector<TBoxMeanRows> means(static_cast<std::size_t>(bands),
                                    TBoxMeanRows(samples, w, h, channels, FParams.EdgeSize));
    const auto bandTop = [&](int first, int last, int band) {
        return first + (last - first) * band / bands;
    };
    // The strip after which row y's result may go into the planes: its own (k) when a window of
    // another band of the strip reads it, the next (k + 1) when the next strip's windows do, -1
    // when only its own band's windows do, which have their copies by the time it is developed.
    const auto safeAfter = [&](int y, int k, int first, int last) {
        if (y + reach >= last && last < h) return k + 1;
        const int band = static_cast<int>(static_cast<long long>(y - first) * bands / (last - first));
        int b = std::clamp(band, 0, bands - 1);
        while (b > 0 && y < bandTop(first, last, b)) --b;
        while (b + 1 < bands && y >= bandTop(first, last, b + 1)) ++b;
        const int top = bandTop(first, last, b), bottom = bandTop(first, last, b + 1);
        if ((y - reach < top && top > first) || (y + reach >= bottom && bottom < last)) return k;
        return -1;
    };
    const auto heldRow = [&](int k, int y, int first) {
        return held[k % 2].As<float>() + static_cast<std::size_t>(y - first) * n;
    };
    // The held rows of strip k (first … last - 1) that may go into the planes after strip done.
    const auto writeHeld = [&](int k, int first, int last, int done) {
        for (int y = first; y < last; ++y)
            if (safeAfter(y, k, first, last) == done)
                std::copy_n(heldRow(k, y, first), n, samples + y * n);
    };
    int previousFirst = 0, previousLast = 0;
    for (int first = 0, k = 0; first < h; first += strip, ++k) {
        if (progress.Cancelled()) return false;
        const int last = std::min(h, first + strip);
        ParallelRows(bands, static_cast<long long>(last - first) * w, bands, [&](int b0, int b1) {
            std::vector<float> row(n);
            for (int band = b0; band < b1; ++band) {
                const int top = bandTop(first, last, band), bottom = bandTop(first, last, band + 1);
                for (int y = top; y < bottom; ++y) {
                    float* x = samples + y * n;
                    const bool now = safeAfter(y, k, first, last) < 0;
                    float* mean = now ? row.data() : heldRow(k, y, first);
                    means[static_cast<std::size_t>(band)].Row(y, mean);
                    // Sample by sample, so the result may overwrite x.
                    float* out = now ? x : mean;
                    if (!planes.Grey) {
                        ColourDevelop(x, mean, out, static_cast<int>(n));
                    } else {
                        GreyDevelop(x, mean, out, w);
                        GreyFinish(out, w);
                    }
                }
            }
        });
        writeHeld(k, first, last, k);
        if (k > 0) writeHeld(k - 1, previousFirst, previousLast, k);
        previousFirst = first;
        previousLast = last;
        progress.Count(last - 1, h);
    }
    return true;
}

} // namespace

std::unique_ptr<TPlaneProcess> MakeDDPProcess(const TDDPParams& params, const TImageFacts& facts) {
    return std::make_unique<TDDPProcess>(params, facts);
}

bool RunDDP(const TDDPParams& params, const TImageFacts& facts, TPlanes planes,
            const TProgress& progress) {
    if (params.EdgeSize <= 0)
        return RunCommand<TDDPParams, MakeDDPProcess>(params, facts, planes, progress,
                                                      TProgressRule::RowIndex);
    return TDDPProcess(params, facts).DevelopWithBlur(planes, progress);
}

} // namespace qv
