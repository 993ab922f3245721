/*
 * Evens out illumination by filtering the logarithm of the samples in the frequency domain and
 * taking the exponential of the result. FilterPlane packs the gain and the two sample conversions
 * into steps for FilterInFrequency. RunHomFilter sends a grey plane through it directly, and
 * colour planes through FilterColour, which calls it back for a channel.
 */
#include "HomFilter.h"

#include "FrequencyFilter.h"
#include "core/Precise.h"

#include <cmath>

namespace qv {

float HomFilterGain(const THomFilterParams& params, int du, int dv) {
    // The centre would divide by zero below; a gain of 1 keeps the mean of the prepared samples.
    if (du == 0 && dv == 0) return 1;
    // The squares are summed in 64 bits, since large offsets would overflow int.
    const long long s = static_cast<long long>(du) * du + static_cast<long long>(dv) * dv;
    const float d0 = params.Strength;
    return ExtendedToFloat(
        [&] {
            // Strength 2 at offset (3, 4) gives s = 25, r = 2 / 5 = 0.4 and a gain of 1 / 1.16,
            // about 0.862.
            const double r = d0 / std::sqrt(static_cast<double>(s));
            return 1.0 / (1.0 + r * r);
        },
        [&] {
            const long double r = d0 / std::sqrt(static_cast<long double>(s));
            return 1.0L / (1.0L + r * r);
        });
}

namespace {

bool FilterPlane(const THomFilterParams& params, TDataContainer& plane, const TFrequencyWork& work,
                 const TProgress& progress) {
    TFrequencySteps steps;
    steps.Gain = [&params](int du, int dv) { return HomFilterGain(params, du, dv); };
    steps.Before = [](float v) {
        return v > 0 ? static_cast<float>(std::log(static_cast<double>(v))) : v;
    };
    steps.After = [](float v) { return static_cast<float>(std::exp(static_cast<double>(v))); };
    return FilterInFrequency(plane, work, steps, progress);
}

} // namespace

bool RunHomFilter(const THomFilterParams& params, const TImageFacts& facts, TPlanes planes,
                  const TProgress& progress) {
    const bool grey = facts.IsGrey();
    const TFrequencyWork work(facts.Width, facts.Height, !grey);
    // This is tested before a plane is touched, so a failure here leaves the image as it was.
    if (!work.Ok()) return false;
    if (grey) {
        TDataContainer& plane = *planes.Grey;
        if (!FilterPlane(params, plane, work, progress)) return false;
        const std::size_t n = static_cast<std::size_t>(facts.Width) * facts.Height;
        for (std::size_t i = 0; i < n; ++i) {
            float& v = plane.Data()[i];
            // The negated test also sends NaN to 0.
            v = !(v >= 0) ? 0 : v > facts.DataMax ? facts.DataMax : v;
        }
        return true;
    }
    TDataContainerRGB& colour = *planes.Colour;
    const auto filter = [&](TDataContainer& channel, int, const TProgress& step) {
        return FilterPlane(params, channel, work, step);
    };
    return FilterColour(colour, work, filter, params.PerChannel, progress);
}

} // namespace qv
