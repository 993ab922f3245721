/*
 * Small helpers over whole planes: allocation, copying, and passes that reduce or scale samples.
 * Reductions run serially, while scaling goes through ForSamples and may be split.
 */
#include "DeconvWork.h"

#include <algorithm>
#include <limits>
#include <new>

namespace qv {

std::size_t SampleCount(const TDataContainer& plane) {
    // Widened before multiplying, since the product of two int sides could overflow int.
    return static_cast<std::size_t>(plane.Width()) * plane.Height();
}

std::unique_ptr<TDataContainer> PlaneLike(const TDataContainer& plane) {
    try {
        auto made = std::make_unique<TDataContainer>(plane.Width(), plane.Height());
        // A failed allocation can show as a plane that is not Ok or as an exception; both become
        // null.
        return made->Ok() ? std::move(made) : nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void CopySamples(const TDataContainer& from, TDataContainer& to) {
    // The count comes from the source, so the target must hold at least as many samples.
    std::copy_n(from.Data(), SampleCount(from), to.Data());
}

float SmallestSample(const TDataContainer& plane) {
    const float* p = plane.Data();
    float least = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0, n = SampleCount(plane); i < n; ++i)
        if (p[i] < least) least = p[i];
    return least;
}

float SumOfSamples(const TDataContainer& plane) {
    const float* p = plane.Data();
    float sum = 0;
    for (std::size_t i = 0, n = SampleCount(plane); i < n; ++i)
        sum += p[i];
    return sum;
}

void NormaliseToSumOne(TDataContainer& plane) {
    // Finished before any sample changes: 1, 2, 1 sums to 4 and becomes 0.25, 0.5, 0.25.
    const float sum = SumOfSamples(plane);
    ForSamples(plane, [&](std::size_t from, std::size_t to) {
        float* p = plane.Data();
        for (std::size_t i = from; i < to; ++i)
            p[i] = p[i] / sum;
    });
}

} // namespace qv
