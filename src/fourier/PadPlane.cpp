/*
 * Centres an image plane in a larger one, new or supplied by the caller. The source's mean fills
 * the whole padded plane first, and the source rows are then copied over it.
 */
#include "PadPlane.h"

#include <algorithm>
#include <new>

namespace qv {

// Doubles from 64 until n fits: 100 gives 128, and 128 stays 128.
int RoundUpToPowerOfTwo(int n) {
    int side = 64;
    while (side < n)
        side *= 2;
    return side;
}

static float MeanOf(const TDataContainer& plane) {
    const std::size_t n = static_cast<std::size_t>(plane.Width()) * plane.Height();
    const float* p = plane.Data();
    float sum = 0;
    for (std::size_t i = 0; i < n; ++i)
        sum += p[i];
    // Only the division is done in long double; the sum has already been rounded at each addition,
    // so its order affects the result.
    return static_cast<float>(static_cast<long double>(sum) / static_cast<long double>(n));
}

TPaddedPlane PadPlaneInto(const TDataContainer& source, TDataContainer& padded) {
    const int w = source.Width(), h = source.Height();
    TPaddedPlane at;
    // An odd remainder leaves the extra sample on the far side: width 101 in 128 has 13 before it
    // and 14 after.
    at.OffsetX = (padded.Width() - w) / 2;
    at.OffsetY = (padded.Height() - h) / 2;
    const float mean = MeanOf(source);
    std::fill_n(padded.Data(), static_cast<std::size_t>(padded.Width()) * padded.Height(), mean);
    for (int y = 0; y < h; ++y)
        std::copy_n(source.Row(y), w, padded.Row(y + at.OffsetY) + at.OffsetX);
    return at;
}

TPaddedPlane PadPlaneToPowerOfTwo(const TDataContainer& source) {
    try {
        auto plane = std::make_unique<TDataContainer>(RoundUpToPowerOfTwo(source.Width()),
                                                      RoundUpToPowerOfTwo(source.Height()));
        if (!plane->Ok()) return {};
        TPaddedPlane padded = PadPlaneInto(source, *plane);
        padded.Plane = std::move(plane);
        return padded;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

} // namespace qv
