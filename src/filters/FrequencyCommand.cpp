/*
 * Adapts the two frequency filters to the plane-process interface and checks beforehand whether a
 * run can have its memory. The work happens in RunWhole; the row methods merely copy what they are
 * given. For grey images RunWhole also records the result's range, which GreyDisplay later uses
 * for its stretch.
 */
#include "FrequencyCommand.h"

#include "FrequencyFilter.h"
#include "core/ThreadHelper.h"
#include "fourier/TransformLimit.h"

#include <algorithm>
#include <atomic>

namespace qv {

namespace {

// One whole-plane command: Run is its whole-image entry point.
template <class P, bool (*Run)(const P&, const TImageFacts&, TPlanes, const TProgress&)>
class TFrequencyProcess final : public TPlaneProcess {
public:
    // Parameters and facts are copied, so the process does not depend on the caller's records
    // staying alive.
    TFrequencyProcess(const P& params, const TImageFacts& facts) : FParams(params), FFacts(facts) {}

    TShape Shape() const override { return TShape::WholePlane; }

    // Worked out from the sizes alone, with nothing allocated; 0 when the sides do not fit the
    // transform.
    std::size_t OwnBytes() const override {
        return TFrequencyWork::Bytes(FFacts.Width, FFacts.Height, !FFacts.IsGrey());
    }

    bool RunWhole(TPlanes planes, const TProgress& progress) const override {
        // A failed or cancelled run returns before the range is touched, so the display keeps the
        // earlier stretch.
        if (!Run(FParams, FFacts, planes, progress)) return false;
        if (planes.Grey) KeepRange(*planes.Grey);
        return true;
    }

    void GreyRow(const TDataContainer& in, int y, float* out) const override {
        std::copy_n(in.Row(y), in.Width(), out);
    }
    void ColourRow(const TDataContainerRGB& in, int y, float* out) const override {
        std::copy_n(in.Row(y), 3 * in.Width(), out);
    }
    void GreyDisplay(const float* row, std::uint8_t* bgr, int width) const override {
        LinearGreyDisplay(row, bgr, width, FLow.load(), FHigh.load());
    }

private:
    // The preview's stretch, from the result it shows.
    void KeepRange(const TDataContainer& plane) const {
        const float* p = plane.Data();
        const std::size_t n = static_cast<std::size_t>(plane.Width()) * plane.Height();
        // Starts from the first sample, so the plane must have at least one pixel.
        float low = p[0], high = p[0];
        for (std::size_t i = 1; i < n; ++i) {
            low = std::min(low, p[i]);
            high = std::max(high, p[i]);
        }
        // The negated test sends a NaN to 0 along with negative values. With DataMax 255, a result
        // from -12 to 300 is shown stretched from 0 to 255.
        FLow.store(!(low >= 0) ? 0.0f : low);
        FHigh.store(high > FFacts.DataMax ? FFacts.DataMax : high);
    }

    P FParams;
    TImageFacts FFacts;
    // Mutable because the const RunWhole stores them, atomic so that a display on another thread
    // can read them meanwhile. Both are 0 until a grey run has finished.
    mutable std::atomic<float> FLow{0};
    mutable std::atomic<float> FHigh{0};
};

} // namespace

std::unique_ptr<TPlaneProcess> MakeFFTFilterProcess(const TFFTFilterParams& params,
                                                    const TImageFacts& facts) {
    return std::make_unique<TFrequencyProcess<TFFTFilterParams, RunFFTFilter>>(params, facts);
}

std::unique_ptr<TPlaneProcess> MakeHomFilterProcess(const THomFilterParams& params,
                                                    const TImageFacts& facts) {
    return std::make_unique<TFrequencyProcess<THomFilterParams, RunHomFilter>>(params, facts);
}

bool FrequencyCommandFits(const TImageFacts& facts) {
    // The planes are freed when this expression ends; the run allocates its own and has to check
    // Ok again.
    return TFrequencyWork(facts.Width, facts.Height, !facts.IsGrey()).Ok();
}

bool FrequencyRunPossible(IAdjustHost& host) {
    const TImageFacts facts = FactsOf(host.CurrentImage());
    // Tested first because Ok is also false for sides beyond the transform, which would then be
    // reported as a lack of memory.
    if (!FitsTransform(facts.Width, facts.Height)) {
        ShowError(host.Messages(), TransformLimitMessage());
        return false;
    }
    if (!FrequencyCommandFits(facts)) {
        ShowError(host.Messages(), NotEnoughMemoryText);
        return false;
    }
    return true;
}

} // namespace qv
